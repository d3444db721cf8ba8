# Sourced by the scripts that build the plug-ins in Release, after
# compiler-cache.sh. Every such build (build/, build-portable-kernel/,
# build-arm64/, and build/ in the Debian 13 root) is made with Debian's hardening
# flags from dpkg-buildflags, so that the binaries the tests run are the ones
# scripts/package ships. They are stripped into the packages, so no debugging
# information is made; CMake's Release flags (-O3) follow these and win over
# dpkg-buildflags' -O2.

# hardened_flag ARCH NAME: one of dpkg-buildflags' flags for a Debian architecture.
hardened_flag()
{
    (cd "$root" && DEB_HOST_ARCH="$1" DEB_BUILD_MAINT_OPTIONS=hardening=+all \
        DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get "$2" 2>/dev/null)
}

# release_configure FOLDER ARCH [CMAKE ARGUMENTS...]: configures a Release build.
# The preprocessor's flags follow the compiler's, as debhelper puts them for a
# CMake build (debian/rules), so that the packages' compile commands are these
# builds' and their objects come from the compiler cache.
release_configure()
{
    local folder="$1" arch="$2" cppflags ldflags
    shift 2
    cppflags="$(hardened_flag "$arch" CPPFLAGS)"
    ldflags="$(hardened_flag "$arch" LDFLAGS)"
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$(hardened_flag "$arch" CFLAGS) $cppflags" \
        -DCMAKE_CXX_FLAGS="$(hardened_flag "$arch" CXXFLAGS) $cppflags" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
        -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" "${compiler_cache[@]}" "$@" >/dev/null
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
