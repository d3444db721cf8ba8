#!/usr/bin/env bash
# Checks that a Windows DLL imports Windows system DLLs only, so that it loads on
# a Windows machine as it is: no MinGW runtime (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) and no other library beside it. Prints each import and ends
# with "N passed, N failed".
#   Usage: check-imports.sh OBJDUMP DLL
set -euo pipefail
objdump="$1" dll="$2"

system_dlls=" advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dwrite dxgi gdi32 imm32 kernel32 msvcrt "
system_dlls+=" ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uuid version "
system_dlls+=" winhttp wininet winmm ws2_32 wsock32 "

imports="$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')"
passed=0 failed=0
for name in $imports; do
    base="$(printf '%s' "${name%.*}" | tr '[:upper:]' '[:lower:]')"
    if [[ "$system_dlls" == *" $base "* ]]; then
        echo "system: $name"
        passed=$((passed + 1))
    else
        echo "NOT A SYSTEM DLL: $name"
        failed=$((failed + 1))
    fi
done
[ "$passed" -gt 0 ] || { echo "no imports read from $dll"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
