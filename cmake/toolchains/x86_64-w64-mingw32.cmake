# Windows x64, cross-built with Debian's MinGW-w64 GCC (the -posix variant, whose
# C++ library has std::thread and std::mutex).
#
# SUMFLOOR_MINGW_PREFIX names a folder with include/ and lib/ of the static
# libjpeg and libpng built for MinGW (scripts/build-windows makes it): Debian's
# JUCE has its own copies of these removed, so every program that links
# juce_graphics links them, and zlib from the MinGW sysroot.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Libraries and headers come from the MinGW sysroot; CMake package configs (the
# framework's) may also be found on the build machine's own paths.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The runtime linked in: without it the DLL needs libstdc++-6.dll and
# libgcc_s_seh-1.dll beside it, which no host has. Release builds are stripped.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

set(SUMFLOOR_MINGW_PREFIX "$ENV{SUMFLOOR_MINGW_PREFIX}" CACHE PATH "Static libjpeg and libpng for MinGW")
if(SUMFLOOR_MINGW_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${SUMFLOOR_MINGW_PREFIX}")
    set(CMAKE_C_FLAGS_INIT "-I${SUMFLOOR_MINGW_PREFIX}/include")
    set(CMAKE_CXX_FLAGS_INIT "-I${SUMFLOOR_MINGW_PREFIX}/include")
    # Replaces the platform's default list, which is kept after the image libraries.
    set(CMAKE_CXX_STANDARD_LIBRARIES
        "${SUMFLOOR_MINGW_PREFIX}/lib/libpng16.a ${SUMFLOOR_MINGW_PREFIX}/lib/libjpeg.a -lz -lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/BuildMachineJuce.cmake")
