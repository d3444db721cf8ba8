# Sourced by the scripts that count their checks: the counters and the closing
# line, "N passed, N failed", that CI reads.
#
#   check DESCRIPTION COMMAND...  runs the command; "ok: DESCRIPTION" counts it
#                                 passed, "FAILED: DESCRIPTION" (on stderr) failed
#   check_passed / check_failed   count one check whose own lines the caller prints
#   checks_require_some MESSAGE   a failure, with MESSAGE, when none has passed
#   checks_summary                prints the closing line; fails on any failure
checks_passed=0
checks_failed=0

check()
{
    local description="$1"
    shift
    if "$@"; then
        echo "ok: $description"
        check_passed
    else
        echo "FAILED: $description" >&2
        check_failed
    fi
}

check_passed() { checks_passed=$((checks_passed + 1)); }
check_failed() { checks_failed=$((checks_failed + 1)); }

checks_require_some()
{
    [ "$checks_passed" -gt 0 ] || { echo "$1"; check_failed; }
}

checks_summary()
{
    echo "$checks_passed passed, $checks_failed failed"
    [ "$checks_failed" -eq 0 ]
}
