#!/usr/bin/env bash
# Paneloom.exe started (under Wine, which has no WebView2 Runtime) must end at once with exit code
# 101 and the documented message on standard error, never wait. Usage: windows_no_runtime_test.sh
# EMULATOR PROGRAM
set -uo pipefail
emulator="$1"
program="$2"
limit=60
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

timeout "$limit" "$emulator" "$program" </dev/null >/dev/null 2>"$errors"
code=$?
if [[ $code -eq 124 ]]; then
  echo "FAIL: $program had not ended after ${limit} s (waited for it to report the missing WebView2 Runtime)"
  exit 1
fi
expected="Failed to setup app: the WebView2 Runtime is not installed: Paneloom's window needs Microsoft Edge WebView2. Install the WebView2 Runtime from Microsoft (https://developer.microsoft.com/microsoft-edge/webview2/), then start Paneloom again"
status=0
if [[ $code -ne 101 ]]; then
  echo "FAIL: exit code $code, expected 101"
  status=1
fi
# The C runtime writes text with Windows' line ends.
if ! tr -d '\r' <"$errors" | grep -qxF "$expected"; then
  echo "FAIL: standard error lacks the line: $expected"
  status=1
fi
echo "--- standard error:"
cat "$errors"
exit $status
