# Sourced by the scripts that build the plug-ins in Release, after
# compiler-cache.sh. Every such build (build/, build-portable-kernel/,
# build-arm64/, and build/ in the Debian 13 root) is made with Debian's hardening
# flags from dpkg-buildflags, which cmake/SumfloorHardening.cmake takes at
# configure time, as the presets of CMakePresets.json that are hardened do.

# release_configure FOLDER ARCH [CMAKE ARGUMENTS...]: configures a Release build
# with the hardening flags of a Debian architecture.
release_configure()
{
    local folder="$1" arch="$2"
    shift 2
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES="$root/cmake/SumfloorHardening.cmake" \
        -DSUMFLOOR_DEBIAN_ARCH="$([ "$arch" = "$(native_arch)" ] || echo "$arch")" \
        "${compiler_cache[@]}" "$@" >/dev/null
}

native_arch() { dpkg --print-architecture; }

# with_folder_lock FOLDER COMMAND...: runs the command (a function, for several
# steps) holding the build folder's lock, which is released when it returns or
# the script ends. CI runs the Debian 13 root stage beside the stages after it,
# and both configure and build build/: this makes them take turns.
with_folder_lock()
{
    local folder="$1" lock
    shift
    mkdir -p "$folder"
    exec {lock}>"$folder/.configure.lock"
    flock "$lock"
    "$@"
    exec {lock}>&-
}
