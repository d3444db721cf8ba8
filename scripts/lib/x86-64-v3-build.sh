# Sourced by the scripts that build for x86-64-v3 (AVX2 and FMA), after
# compiler-cache.sh: the one configuration of build-v3, whose audio tests and
# renderer are compared with the plain x86-64 build's.

# v3_configure FOLDER: configures a Release build for x86-64-v3.
v3_configure()
{
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS=-march=x86-64-v3 -DCMAKE_CXX_FLAGS=-march=x86-64-v3 \
        -DSUMFLOOR_PLAIN_WINDOW_MODULES=ON "${compiler_cache[@]}" >/dev/null
}
