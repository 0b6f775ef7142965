#!/usr/bin/env bash
# The set-up's Node.js check against PATHs of stand-in node, npm and apt-get: which versions on PATH are
# used as they are, when the project's own Node.js is installed from the registry (and Debian's npm
# first) and then used, and that every refusal names the version needed and leaves no install behind.
# With PANELOOM_TEST_REAL_NODE_INSTALL=1, also one real install of the pinned Node.js from the registry.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=../../scripts/node-env
. "$root/scripts/node-env"
pinned="v$paneloom_node_version"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
cases=0
bash_path="$(command -v bash)"

failed_case=0
# Counts a case once however many of its checks fail.
fail() {
  echo "FAIL: $*"
  ((failed_case == cases)) || failures=$((failures + 1))
  failed_case=$cases
}

# Writes an executable stand-in: its body runs under bash.
stand_in() {
  printf '#!%s\n%s\n' "$bash_path" "$2" >"$1"
  chmod +x "$1"
}

# A case's folder: bin/ (bash, the tools the check uses, and the stand-ins asked for), its own cache,
# and a record of what the stand-in npm and apt-get were asked to do.
#   node: a version to print, or none;  npm: yes or no;  apt: none, or gives (an apt-get that installs
#   node v18.19.0 and npm);  registry: gives <version> (the node an install brings) or fails.
make_case() {
  local node="$1" npm="$2" apt="$3" registry="$4" registry_version="${5:-}"
  cases=$((cases + 1))
  dir="$work/case$cases"
  mkdir -p "$dir/bin" "$dir/cache"
  local tool
  for tool in bash env dirname mktemp rm mkdir mv cat cp chmod; do ln -sf "$(command -v "$tool")" "$dir/bin/$tool"; done
  local install_body
  if [[ "$registry" == fails ]]; then
    install_body='echo "npm error 404 Not Found" >&2; exit 1'
  else
    # Lays out what the node and npm packages do: node_modules/.bin/ with both commands.
    install_body="prefix=''
      while (((\$#))); do [[ \$1 == --prefix ]] && prefix=\"\$2\"; shift; done
      mkdir -p \"\$prefix/node_modules/.bin\"
      printf '#!%s\necho %s\n' '$bash_path' '$registry_version' >\"\$prefix/node_modules/.bin/node\"
      printf '#!%s\necho $paneloom_npm_version\n' '$bash_path' >\"\$prefix/node_modules/.bin/npm\"
      chmod +x \"\$prefix/node_modules/.bin/node\" \"\$prefix/node_modules/.bin/npm\""
  fi
  stand_in "$dir/npm-stand-in" "if [[ \$1 == install ]]; then echo \"npm \$*\" >>'$dir/record'; $install_body; else echo 9.2.0; fi"
  [[ "$node" == none ]] || stand_in "$dir/bin/node" "echo $node"
  [[ "$npm" == no ]] || cp "$dir/npm-stand-in" "$dir/bin/npm"
  if [[ "$apt" == gives ]]; then
    stand_in "$dir/bin/apt-get" "echo \"apt-get \$*\" >>'$dir/record'
      [[ \" \$* \" == *' install '* ]] || exit 0
      printf '#!%s\necho v18.19.0\n' '$bash_path' >'$dir/bin/node'
      chmod +x '$dir/bin/node'
      cp '$dir/npm-stand-in' '$dir/bin/npm'"
  fi
}

# Runs the check in the case's folder; sets status and output.
run_check() {
  output="$(env -i PATH="$dir/bin" HOME="$dir" XDG_CACHE_HOME="$dir/cache" "$bash_path" "$root/scripts/check-node" 2>&1)"
  status=$?
}

# The node a later build step gets after sourcing node-env.
node_in_use() {
  env -i PATH="$dir/bin" HOME="$dir" XDG_CACHE_HOME="$dir/cache" "$bash_path" -c \
    '. "$1" && use_project_node && node --version' _ "$root/scripts/node-env" 2>&1
}

installed_dir() { echo "$dir/cache/paneloom/node/$pinned"; }

# Expects the node on PATH to be used as it is: no install, no line.
expect_as_is() {
  local version="$1"
  make_case "$version" yes none gives "$pinned"
  run_check
  ((status == 0)) && [[ -z "$output" ]] || fail "node $version was not used as it is: status $status, output: $output"
  [[ ! -e "$dir/record" ]] || fail "node $version: the check installed something: $(cat "$dir/record")"
  [[ "$(node_in_use)" == "$version" ]] || fail "node $version: a later step got $(node_in_use)"
}

# Expects the project's own Node.js to be installed from the registry, announced and used.
expect_own() {
  local version="$1" npm="${2:-yes}" apt="${3:-none}"
  make_case "$version" "$npm" "$apt" gives "$pinned"
  run_check
  if ((status != 0)) || [[ "$output" != *"Using Paneloom's own Node.js $pinned ($(installed_dir))"* ]]; then
    fail "node $version (npm: $npm): the project's own was not announced: status $status, output: $output"
  fi
  grep -q "^npm install .*node@$paneloom_node_version npm@$paneloom_npm_version" "$dir/record" 2>/dev/null ||
    fail "node $version (npm: $npm): the pinned versions were not installed: $(cat "$dir/record" 2>/dev/null)"
  [[ "$(node_in_use)" == "$pinned" ]] || fail "node $version (npm: $npm): a later step got $(node_in_use)"
  [[ ! -e "$(installed_dir).partial" ]] || fail "node $version (npm: $npm): the partial install was left"
}

# Expects a refusal naming what is needed, and nothing left in the cache.
expect_refusal() {
  local what="$1" reason="$2"
  run_check
  if ((status == 0)) || [[ "$output" != *"$paneloom_node_needed"*"$reason"* ]]; then
    fail "$what: not refused as expected ($reason): status $status, output: $output"
  fi
  [[ -z "$(ls -A "$dir/cache/paneloom/node" 2>/dev/null)" ]] ||
    fail "$what: the refusal left $(ls -A "$dir/cache/paneloom/node") in the cache"
}

expect_as_is v20.19.0
expect_as_is v20.20.2
expect_as_is v22.12.0
expect_as_is v24.1.0
expect_own v18.20.4
expect_own v20.18.3
expect_own v21.7.3
expect_own v22.11.0
expect_own not-a-version
expect_own v20.20.2 no gives
expect_own none no gives

# Once installed, the project's own is used again without asking the registry.
expect_own v18.20.4
rm -f "$dir/record"
run_check
((status == 0)) && [[ "$output" == *"Using Paneloom's own Node.js $pinned"* ]] ||
  fail "the installed project's node was not used again: status $status, output: $output"
[[ ! -e "$dir/record" ]] || fail "the installed project's node was installed again: $(cat "$dir/record")"

make_case none no none gives "$pinned"
expect_refusal "no node, no npm and no apt-get" "there is no npm to install"
make_case v18.20.4 yes none fails
expect_refusal "a registry that fails" "installing Node.js $pinned from the npm registry failed"
make_case v18.20.4 yes none gives v22.11.0
expect_refusal "a registry that gives another version" "gave \"v22.11.0\", not $pinned"
# An install cut short earlier is not taken for a complete one.
make_case v18.20.4 yes none fails
mkdir -p "$(installed_dir).partial/node_modules/.bin"
cp "$dir/bin/bash" "$(installed_dir).partial/node_modules/.bin/node"
expect_refusal "a partial install left behind" "from the npm registry failed"

if [[ "${PANELOOM_TEST_REAL_NODE_INSTALL:-0}" == 1 ]]; then
  # The real registry and the machine's npm, behind a node that says it is too old.
  cases=$((cases + 1))
  dir="$work/real"
  mkdir -p "$dir/bin"
  real_node="$(command -v node)"
  stand_in "$dir/bin/node" "[[ \$1 == --version ]] && { echo v18.20.4; exit; }; exec '$real_node' \"\$@\""
  output="$(PATH="$dir/bin:$PATH" XDG_CACHE_HOME="$dir/cache" timeout 600 "$bash_path" "$root/scripts/check-node" 2>&1)"
  status=$?
  installed="$(PATH="$dir/bin:$PATH" XDG_CACHE_HOME="$dir/cache" "$bash_path" -c \
    '. "$1" && use_project_node && node --version && npm --version' _ "$root/scripts/node-env" 2>&1)"
  if ((status != 0)) || [[ "$installed" != "$pinned"$'\n'"$paneloom_npm_version" ]]; then
    fail "the real install: status $status, output: $output, then: $installed"
  fi
fi

# Counted by scripts/test as a TAP reporter's closing lines are.
echo "# pass $((cases - failures))"
echo "# fail $failures"
exit $((failures > 0))
