#!/usr/bin/env bash
# Runs a Windows program under Wine, in the prefix that WINEPREFIX names (made on
# first use, once, however many of these start together), without Wine's debug
# output and without its offers to install .NET and a browser engine. With
# SUMFLOOR_WINE_LOGPIXELS set, a prefix made here has that screen density in
# dots per inch (96 is Windows' 100 %, 192 its 200 %). Arguments that are
# absolute Linux paths are passed as the Z: paths Wine maps them to; those after
# an argument "--" are passed as they are (Windows switches such as /S). The
# program's exit status is the script's.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix to use}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1
        if [ -n "${SUMFLOOR_WINE_LOGPIXELS:-}" ]; then
            wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$SUMFLOOR_WINE_LOGPIXELS" /f >/dev/null 2>&1
        fi
        wineserver --wait
    fi
) 9>"$WINEPREFIX.lock"

arguments=()
while [ $# -gt 0 ]; do
    case "$1" in
        --) shift; arguments+=("$@"); break ;;
        /*) arguments+=("Z:${1//\//\\}") ;;
        *) arguments+=("$1") ;;
    esac
    shift
done
exec wine "${arguments[@]}"
