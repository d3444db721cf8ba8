#!/usr/bin/env bash
# Checks that a Windows DLL imports Windows system DLLs only, so that it loads on
# a Windows machine as it is: no MinGW runtime (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) and no other library beside it. Prints each import and ends
# with "N passed, N failed".
#   Usage: check-imports.sh OBJDUMP DLL
set -euo pipefail
objdump="$1" dll="$2"
source "$(dirname "$0")/../../scripts/lib/checks.sh"

system_dlls=" advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dwrite dxgi gdi32 imm32 kernel32 msvcrt "
system_dlls+=" ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uuid version "
system_dlls+=" winhttp wininet winmm ws2_32 wsock32 "

imports="$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')"
for name in $imports; do
    base="$(printf '%s' "${name%.*}" | tr '[:upper:]' '[:lower:]')"
    if [[ "$system_dlls" == *" $base "* ]]; then
        echo "system: $name"
        check_passed
    else
        echo "NOT A SYSTEM DLL: $name"
        check_failed
    fi
done
checks_require_some "no imports read from $dll"
checks_summary
