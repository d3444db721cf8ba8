#!/usr/bin/env bash
# scripts/validate in a checkout with no validators beside it or on PATH: each
# missing one is named and skipped, and the run passes, but fails under CI.
# Copies named by SUMFLOOR_VALIDATORS are the ones it runs, with their versions.
#   Usage: validator-discovery.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/tests/host"
cp "$source_dir/scripts/validate" "$source_dir/scripts/install-deps" "$checkout/scripts/"
cp "$source_dir/tests/host/run-with-xvfb.sh" "$checkout/tests/host/"
build="$work/build"
mkdir -p "$build/plugin/Sumfloor_artefacts/Release/VST3/Sumfloor.vst3"
plain_path=/usr/sbin:/usr/bin:/sbin:/bin

source "$source_dir/scripts/lib/checks.sh"
expect() {
    local what="$1" pattern="$2" output="$3"
    if grep -qF -- "$pattern" <<<"$output"; then
        echo "ok: $what"
        check_passed
    else
        echo "FAILED: $what: no line with '$pattern' in:"
        echo "$output"
        check_failed
    fi
}

status=0
output="$(env -u CI -u SUMFLOOR_VALIDATORS PATH="$plain_path" "$checkout/scripts/validate" "$build" 2>&1)" || status=$?
expect "passes without validators outside CI" "exit 0" "exit $status"
expect "names the missing pluginval" "validate: pluginval not found" "$output"
expect "names the missing VST3 validator" "validate: VST3 validator not found" "$output"
expect "says how to get them" "To run it, build pluginval 1.0.3" "$output"

status=0
output="$(env -u SUMFLOOR_VALIDATORS CI=true PATH="$plain_path" "$checkout/scripts/validate" "$build" 2>&1)" || status=$?
expect "fails without validators under CI" "exit 1" "exit $status"
expect "says CI requires them" "and CI requires it" "$output"

# Stand-ins that report a version and fail their runs: the script must say which
# copy it took, from SUMFLOOR_VALIDATORS rather than from PATH.
mkdir -p "$work/named" "$work/on-path"
for folder in named on-path; do
    printf '#!/bin/sh\n[ "$1" = --version ] && echo "pluginval - %s"\nexit 1\n' "$folder" >"$work/$folder/pluginval"
    printf '#!/bin/sh\n[ "$1" = -version ] && echo "VST %s Plug-in Validator"\nexit 1\n' "$folder" >"$work/$folder/vst3-validator"
    chmod +x "$work/$folder/pluginval" "$work/$folder/vst3-validator"
done
status=0
output="$(env -u CI SUMFLOOR_VALIDATORS="$work/named" PATH="$work/on-path:$plain_path" \
    "$checkout/scripts/validate" "$build" 2>&1)" || status=$?
expect "runs pluginval from SUMFLOOR_VALIDATORS" "validate: pluginval is $work/named/pluginval (pluginval - named)" "$output"
expect "runs the VST3 validator from SUMFLOOR_VALIDATORS" "validate: the VST3 validator is $work/named/vst3-validator (VST named Plug-in Validator)" "$output"
expect "a failing validator fails the run" "exit 1" "exit $status"

checks_summary
