#!/usr/bin/env bash
# A session moving between systems: a state the Linux build saves, restored by the
# Windows build under Wine, and one the Windows build saves, restored by the
# Linux build. Each side prints its parameters (text and exact normalised value)
# before saving; the other side must print the same after restoring. Ends with
# "N passed, N failed".
#   Usage: exchange-state.sh WORK_DIR LINUX_HOSTED WINDOWS_COMMAND...
set -euo pipefail
work="$1" linux=("$2")
shift 2
windows=("$@")
source "$(dirname "$0")/../../scripts/lib/checks.sh"

rm -rf "$work"
mkdir -p "$work"

# Saves with one side's settings and restores on the other.
exchange() {
    local name="$1" from="$2" to="$3"
    shift 3
    local -n saver="$from" restorer="$to"
    # Windows programs end their lines with CR LF.
    "${saver[@]}" save-state "$work/$name.state" "$@" | tr -d '\r' >"$work/$name.saved"
    "${restorer[@]}" show-state "$work/$name.state" | tr -d '\r' >"$work/$name.restored"
    if grep -q 'Sumfloor:' "$work/$name.saved" && diff -u "$work/$name.saved" "$work/$name.restored"; then
        echo "$name: restored as saved"
        cat "$work/$name.restored"
        check_passed
    else
        echo "$name: restored differently (above)"
        check_failed
    fi
}

exchange linux-to-windows linux windows --freq 250 --slope 48 --width 150
exchange windows-to-linux windows linux --freq 40 --slope 12 --width 0 --listen
checks_summary
