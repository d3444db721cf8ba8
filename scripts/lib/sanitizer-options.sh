# Sourced by the scripts that run sanitized programs (scripts/test-sanitizers
# and the fuzzers): every UndefinedBehaviorSanitizer check aborts at once, with
# its stack, but the findings that ubsan.supp names inside the framework, whose
# kinds the presets leave recoverable so that the file can name them.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/reliability/ubsan.supp"
