#!/usr/bin/env bash
# A real CLAP host's view of the built .clap: Qtractor (Debian 12's 0.9.31, Debian
# 13's 1.5.4) runs
# its plug-in scanner, qtractor_plugin_scan, on each CLAP file of its paths
# (~/.clap, /usr/lib/clap) and lists what it found, one line a plug-in:
#   CLAP|NAME|AUDIO IN:OUT|MIDI IN:OUT|PARAMETERS IN:OUT|FLAGS|FILE|INDEX|ID
# The scanner loads the file, creates and initialises the plug-in and reads its
# ports, parameters and extensions. Checks Sumfloor's line; exits 77 (skipped)
# where Qtractor is not installed.
#   Usage: qtractor-scan.sh CLAP_FILE
# Ends with "N passed, N failed".
set -euo pipefail
clap="$1"
scanner="$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2>/dev/null | head -n 1 || true)"
if [ -z "$scanner" ]; then
    echo "Qtractor's plug-in scanner is not installed (the qtractor package has it): skipped"
    exit 77
fi

listed="$(printf 'CLAP:%s\n' "$clap" | "$scanner" | grep '^CLAP|' || true)"
echo "the scanner listed: $listed"
source "$(dirname "$0")/../../scripts/lib/checks.sh"
expect_equal() # WHAT ACTUAL EXPECTED
{
    if [ "$2" = "$3" ]; then
        check_passed
    else
        echo "FAILED: $1: '$2', expected '$3'"
        check_failed
    fi
}
IFS='|' read -r format name audio midi parameters flags file _ <<<"$listed"
expect_equal "one plug-in listed" "$(grep -c . <<<"$listed")" 1
expect_equal "the format" "${format:-}" CLAP
expect_equal "the name" "${name:-}" Sumfloor
expect_equal "audio channels in:out" "${audio:-}" 2:2
expect_equal "MIDI ports in:out" "${midi:-}" 0:0
expect_equal "parameters in:out" "${parameters:-}" 4:0
expect_equal "an editor" "$([[ ",${flags:-}," == *,GUI,* ]] && echo yes || echo no)" yes
expect_equal "the file" "${file:-}" "$clap"
checks_summary
