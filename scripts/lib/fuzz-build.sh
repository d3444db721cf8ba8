# Sourced by the fuzzer scripts, after compiler-cache.sh: the one configuration
# of the fuzzers' build folder, which the state and the file fuzzer share, so
# that the code both exercise is compiled once.
#
# libFuzzer of the release's default clang with ASan and UBSan; -O1 with line
# tables for the reports, NDEBUG as in the shipped build; every check aborts at
# once but the two kinds ubsan.supp names inside the framework.

fuzz_build="${SUMFLOOR_FUZZ_BUILD:-$root/build-fuzz}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/reliability/ubsan.supp"
export ASAN_OPTIONS="detect_leaks=1"

# fuzz_configure: configures $fuzz_build for both fuzzers.
fuzz_configure()
{
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
    flags+=" -fsanitize-recover=nonnull-attribute,signed-integer-overflow -fno-omit-frame-pointer"
    cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DSUMFLOOR_BUILD_FUZZERS=ON -DSUMFLOOR_BUILD_TESTS=OFF -DSUMFLOOR_BUILD_TOOLS=ON "${compiler_cache[@]}" >/dev/null
}
