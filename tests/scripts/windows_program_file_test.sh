#!/usr/bin/env bash
# The shipped Paneloom.exe as objdump sees it: a GUI program for x86-64 for Windows 6.0 or later
# that imports only Windows' own DLLs, with its icon group, version record and manifest; and the
# licence notices beside it, in its folder and in the zip. Usage: windows_program_file_test.sh
# OBJDUMP PROGRAM ZIP
set -uo pipefail
objdump="$1"
program="$2"
zip="$3"
headers="$("$objdump" -p "$program")" || { echo "FAIL: $objdump cannot read $program"; exit 1; }
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

grep -qE '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" || fail "not a GUI program"
grep -qE '^Magic[[:space:]]+020b' <<<"$headers" || fail "not a 64-bit (PE32+) program"
# Under the linker's default 5.02 the system reports a frame that holds its padded border.
major="$(sed -n 's/^MajorSubsystemVersion[[:space:]]*//p' <<<"$headers")"
minor="$(sed -n 's/^MinorSubsystemVersion[[:space:]]*//p' <<<"$headers")"
[[ "$major" =~ ^[0-9]+$ && "$major" -ge 6 ]] || fail "subsystem version $major.$minor, not 6.0 or later"

# The loader is not imported: the web host loads it from the program's folder, so that a missing one
# is reported in words. Everything else is the system's.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|ole32|oleaut32|dwmapi|comctl32|comdlg32|winspool|uuid|msvcrt|ws2_32|bcrypt|ntdll|api-ms-win-[a-z0-9-]+|webview2loader)\.dll$'
imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)"
[[ -n "$imports" ]] || fail "no imported DLL found"
while read -r dll; do
  [[ -z "$dll" ]] && continue
  grep -qE "$allowed" <<<"$dll" || fail "imports $dll, which is not Windows' own"
done <<<"$imports"

# Resource types at the directory's first level: 14 the icon group, 16 the version, 24 the manifest.
types="$(sed -n 's/^[0-9a-f]*   Entry: ID: 0x\([0-9a-f]*\),.*/\1/p' <<<"$headers")"
for type in 00000e:icon-group 000010:version 000018:manifest; do
  grep -qx "${type%%:*}" <<<"$types" || fail "no ${type#*:} resource"
done

# Each notice, by a line of its own text, beside the program and in the zip.
notices=(
  "brotli.txt:Brotli Authors"
  "nlohmann-json.txt:Niels Lohmann"
  "mingw-w64.txt:mingw-w64-libraries/winpthreads"
  "gcc-runtime.txt:GCC RUNTIME LIBRARY EXCEPTION"
  "webview2.txt:Copyright (C) Microsoft Corporation"
  "webview2-notices.txt:NOTICES AND INFORMATION"
)
zipped="$(unzip -Z1 "$zip" 2>/dev/null)" || fail "cannot list $zip"
for notice in "${notices[@]}"; do
  name="${notice%%:*}"
  file="$(dirname "$program")/licenses/$name"
  grep -qiF "${notice#*:}" "$file" 2>/dev/null || fail "licenses/$name is missing or is not its notice"
  grep -qxF "Paneloom/licenses/$name" <<<"$zipped" || fail "the zip holds no Paneloom/licenses/$name"
done

echo "subsystem version: $major.$minor"
echo "imports: $(tr '\n' ' ' <<<"$imports")"
echo "resource types: $(tr '\n' ' ' <<<"$types")"
exit $status
