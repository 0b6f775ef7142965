#!/usr/bin/env bash
# The set-up's Node.js check against a PATH that holds a given node, or none: which versions pass, and
# that a refusal names the version needed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# A PATH of bash, the tools the check uses, and a node that prints $1 (none if $1 is "none").
path_with_node() {
  local bin="$work/$1"
  mkdir -p "$bin"
  local tool
  for tool in bash env; do ln -sf "$(command -v "$tool")" "$bin/$tool"; done
  if [[ "$1" != none ]]; then
    printf '#!%s\necho %s\n' "$(command -v bash)" "$1" >"$bin/node"
    printf '#!%s\necho 10.0.0\n' "$(command -v bash)" >"$bin/npm"
    chmod +x "$bin/node" "$bin/npm"
  fi
  echo "$bin"
}

expect() {
  local version="$1" outcome="$2" output status
  cases=$((cases + 1))
  output="$(PATH="$(path_with_node "$version")" "$(command -v bash)" "$root/scripts/check-node" 2>&1)"
  status=$?
  if [[ "$outcome" == pass ]]; then
    ((status == 0)) && return
    echo "FAIL: node $version was refused: $output"
  else
    ((status != 0)) && [[ "$output" == *"Node.js 20.19 or later (or 22.12 or later)"* ]] && return
    echo "FAIL: node $version: status $status, output: $output"
  fi
  failures=$((failures + 1))
}

expect none refuse
expect v18.20.4 refuse
expect v20.18.3 refuse
expect v21.7.3 refuse
expect v22.11.0 refuse
expect not-a-version refuse
expect v20.19.0 pass
expect v20.20.2 pass
expect v22.12.0 pass
expect v24.1.0 pass
# Counted by scripts/test as a TAP reporter's closing lines are.
echo "# pass $((cases - failures))"
echo "# fail $failures"
exit $((failures > 0))
