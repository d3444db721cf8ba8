# Debian's hardening flags from dpkg-buildflags, as the compile and link flags
# of a build: every Release build that ships or that is tested as shipped (the
# presets "release", "tests", "bench", "portable-kernel" and "arm64"), so that
# the binaries the tests run are the ones scripts/package ships. They are
# stripped into the packages, so no debugging information is made; CMake's
# Release flags (-O3) follow these and win over dpkg-buildflags' -O2.
#
# Loaded before the languages are enabled, as CMAKE_PROJECT_TOP_LEVEL_INCLUDES,
# on every configure: the flags replace any given for the build, for
# SUMFLOOR_DEBIAN_ARCH (a Debian architecture; empty for this machine's).

set(SUMFLOOR_DEBIAN_ARCH "" CACHE STRING "The Debian architecture whose hardening flags the build takes (empty: this machine's)")

function(sumfloor_hardened_flag variable name)
    set(host_arch "")
    if(SUMFLOOR_DEBIAN_ARCH)
        set(host_arch "DEB_HOST_ARCH=${SUMFLOOR_DEBIAN_ARCH}")
    endif()
    # Run in the source folder: the path it maps to "." in the debugging
    # information and in __FILE__ is the working folder's.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env ${host_arch} DEB_BUILD_MAINT_OPTIONS=hardening=+all
            DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get ${name}
        WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${status}): ${error}"
            "The hardened builds take Debian's flags from it: install dpkg-dev (scripts/install-deps build).")
    endif()
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

sumfloor_hardened_flag(sumfloor_cppflags CPPFLAGS)
sumfloor_hardened_flag(sumfloor_cflags CFLAGS)
sumfloor_hardened_flag(sumfloor_cxxflags CXXFLAGS)
sumfloor_hardened_flag(sumfloor_ldflags LDFLAGS)
# The preprocessor's flags follow the compiler's, as debhelper puts them for a
# CMake build (debian/rules), so that the packages' compile commands are these
# builds' and their objects come from the compiler cache.
set(CMAKE_C_FLAGS "${sumfloor_cflags} ${sumfloor_cppflags}" CACHE STRING "Debian's hardening flags (cmake/SumfloorHardening.cmake)" FORCE)
set(CMAKE_CXX_FLAGS "${sumfloor_cxxflags} ${sumfloor_cppflags}" CACHE STRING "Debian's hardening flags (cmake/SumfloorHardening.cmake)" FORCE)
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS "${sumfloor_ldflags}" CACHE STRING "Debian's hardening flags (cmake/SumfloorHardening.cmake)" FORCE)
endforeach()
