# Linux on arm64 (aarch64), cross-built with Debian's aarch64-linux-gnu GCC
# against the arm64 multiarch -dev packages, and run under qemu-aarch64.
#
# qemu runs without -L: the programs use the loader and libc of the arm64 packages
# (libc6:arm64, libstdc++6:arm64) at their multiarch paths, as on a real arm64
# system. Pointing -L at the cross sysroot mixes its loader with the newer arm64
# libc, and threads then hang inside pthread_create.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# pkg-config answers for arm64 only: its .pc files and the architecture-free ones.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

include("${CMAKE_CURRENT_LIST_DIR}/BuildMachineJuce.cmake")
