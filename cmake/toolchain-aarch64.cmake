# Cross build for arm64 (aarch64) Debian with Debian's cross compiler and the
# arm64 development libraries installed beside the native ones (multiarch:
# libraries in /usr/lib/aarch64-linux-gnu, headers shared in /usr/include).
# The build's programs and tests run under qemu's user-mode emulator.
#   cmake --preset arm64    (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VOXEL_TARGET_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VOXEL_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VOXEL_TARGET_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOXEL_TARGET_TRIPLET})

# Libraries and headers: the cross compiler's folder and the target's
# multiarch folders (CMAKE_LIBRARY_ARCHITECTURE), never the native triplet's.
# Programs (pkg-config, gzip, the tools the tests call) are the build
# machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VOXEL_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config's cross wrapper reads only the target's .pc files.
set(PKG_CONFIG_EXECUTABLE ${VOXEL_TARGET_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the target")

# Every program of the build that runs here (the icon maker at build time,
# the test programs and their listing) runs through qemu. The target's
# dynamic loader and C library are the multiarch libc6:arm64 in /lib, which
# every arm64 library package pulls in, so qemu needs no -L: with
# -L /usr/aarch64-linux-gnu (the cross compiler's C library) the forks of
# the death tests hang.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
