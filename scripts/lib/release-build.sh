# Sourced by the scripts that build the plug-ins in Release, after
# compiler-cache.sh: this machine's Debian architecture, and the lock of a build
# folder that two scripts build at once. Every such build (build/,
# build-portable-kernel/, build-arm64/, and build/ in the Debian 13 root) is
# configured by its preset of CMakePresets.json, with Debian's hardening flags
# from dpkg-buildflags, which cmake/SumfloorHardening.cmake takes at configure
# time.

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
