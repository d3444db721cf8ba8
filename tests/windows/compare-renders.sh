#!/usr/bin/env bash
# A Windows plug-in's audio against the Linux renderer's: the reference inputs
# rendered at the four reference settings by the Linux sumfloor-render and, under
# Wine, through the Windows VST3 hosted by sumfloor-hosted or the Windows .clap
# in the tests' CLAP host (sumfloor-clap-render). Each writes the same WAV bytes
# for the same samples, so the files are compared byte for byte.
#   Usage: compare-renders.sh WORK_DIR LINUX_RENDERER WINDOWS_COMMAND...
# WINDOWS_COMMAND is run as WINDOWS_COMMAND... render IN OUT [SETTINGS].
set -euo pipefail
renders="$(cd "$(dirname "$0")/../../scripts" && pwd)/reference-renders"
work="$1" linux_renderer="$2"
shift 2

rm -rf "$work"
"$renders" inputs "$work/inputs" "$linux_renderer"
"$renders" render "$work/inputs" "$work/linux" "$linux_renderer"
"$renders" render "$work/inputs" "$work/windows" "$@" render
echo "Windows renders against the Linux renderer's:"
"$renders" compare "$work/linux" "$work/windows"
