# Sourced by the build scripts: the compiler cache that every build folder uses,
# and the configuring of a preset's folder with it.
# Sets compiler_cache to the CMake arguments that put ccache in front of the
# compilers (empty when ccache is not installed). Paths inside the checkout are
# hashed relative to it, and the working folder is left out of the hash of
# objects with debug information, so that every build folder of every clone
# shares the cached objects of the same source and flags.
compiler_cache=()
if command -v ccache >/dev/null; then
    compiler_cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$root"
    export CCACHE_NOHASHDIR=true
    # The framework stamps a compile time into its core module (__DATE__,
    # __TIME__). The shipped code's units of it are given the source's time on
    # their command line (cmake/SumfloorSourceDate.cmake), which the cache hashes,
    # so an object it hands back carries the time it was asked for; the test
    # hosts' copy of the module may carry the time it was first compiled.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,pch_defines}"
    # JUCE's objects are large: room for every build folder of a CI run.
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
fi

# configure_preset NAME [CMAKE ARGUMENTS...]: configures the build folder of a
# configure preset of CMakePresets.json, with the compiler cache, and prints the
# folder, as CMake names it.
configure_preset()
{
    local name="$1"
    shift
    (cd "$root" && cmake --preset "$name" "${compiler_cache[@]}" "$@") \
        | sed -n 's/^-- Build files have been written to: //p'
}

# build_fact FOLDER NAME: one of the facts that the build wrote into its
# folder's identity.sh (cmake/SumfloorIdentity.cmake), such as renderer.
build_fact()
{
    (
        source "$1/identity.sh"
        local -n fact="sumfloor_$2"
        printf '%s\n' "$fact"
    )
}
