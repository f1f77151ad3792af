# The portable Linux build: Debian 12's GCC 12 (this machine's compiler, so the code and the sound
# are the same as the plain build's) building against the Debian 11 tree that
# scripts/setup-linux.sh makes, so that the binaries need no more of the C library than glibc 2.31
# has. The C++ runtime is linked in (Debian 11's is older than GCC 12's), with the two C-library
# symbols it asks for beyond 2.31 (cmake/linux/glibc-floor.c); the audio and image libraries are
# the tree's static builds of Debian's sources; freetype, fontconfig and the C libraries are the
# user's own.
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-portable.cmake
# ZUNBEL_LINUX_ARCH names the architecture: by default this machine's, whose build's programs run
# here as they are; aarch64 on an x86-64 machine is cross-built with Debian's cross compiler of the
# same GCC (cmake/linux/PortableCompiler.cmake), and the build's programs and tests run through
# qemu-user (the cross-compiling emulator), with the tree as the root their libraries come from.

if(NOT ZUNBEL_LINUX_ARCH)
    if(DEFINED ENV{ZUNBEL_LINUX_ARCH})
        set(ZUNBEL_LINUX_ARCH "$ENV{ZUNBEL_LINUX_ARCH}")
    else()
        set(ZUNBEL_LINUX_ARCH "${CMAKE_HOST_SYSTEM_PROCESSOR}")
    endif()
endif()
set(ZUNBEL_LINUX_ARCH "${ZUNBEL_LINUX_ARCH}" CACHE STRING "Architecture of the portable Linux build")
# The checks CMake compiles in projects of their own see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUNBEL_LINUX_ARCH)

include("${CMAKE_CURRENT_LIST_DIR}/../linux/PortableCompiler.cmake")
zunbel_linux_triplet(ZUNBEL_LINUX_TRIPLET "${ZUNBEL_LINUX_ARCH}")

get_filename_component(zunbel_toolchain_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(ZUNBEL_LINUX_SYSROOT "${zunbel_toolchain_root}/third_party/linux-sysroot-${ZUNBEL_LINUX_ARCH}")
set(zunbel_floor_library "${ZUNBEL_LINUX_SYSROOT}/usr/local/lib/libglibc-floor.a")
if(NOT EXISTS "${ZUNBEL_LINUX_SYSROOT}/.zunbel-tree" OR NOT EXISTS "${zunbel_floor_library}")
    set(zunbel_setup_option --linux-${ZUNBEL_LINUX_ARCH})
    if(ZUNBEL_LINUX_ARCH STREQUAL "x86_64")
        set(zunbel_setup_option --linux-release)
    endif()
    message(FATAL_ERROR "No tree to build against in ${ZUNBEL_LINUX_SYSROOT}: bash scripts/setup.sh ${zunbel_setup_option} makes it")
endif()
set(ZUNBEL_PORTABLE ON)

zunbel_portable_compiler(CMAKE_C_COMPILER C "${ZUNBEL_LINUX_ARCH}" "${ZUNBEL_LINUX_SYSROOT}")
zunbel_portable_compiler(CMAKE_CXX_COMPILER CXX "${ZUNBEL_LINUX_ARCH}" "${ZUNBEL_LINUX_SYSROOT}")
if(NOT ZUNBEL_LINUX_ARCH STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
    set(CMAKE_SYSTEM_NAME Linux)
    set(CMAKE_SYSTEM_PROCESSOR "${ZUNBEL_LINUX_ARCH}")
    # The build's own programs (the plug-in formats' manifest helpers, zunbel making the presets)
    # run in the tree built against; the tests name the tree they run in themselves.
    find_program(ZUNBEL_QEMU qemu-${ZUNBEL_LINUX_ARCH} REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ZUNBEL_QEMU};-L;${ZUNBEL_LINUX_SYSROOT}")
endif()

set(CMAKE_SYSROOT "${ZUNBEL_LINUX_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the tree's files alone, the static libraries' first. (Set for its calls only:
# the framework builds its code generator for this machine in a CMake run of its own, which must
# not see them.)
set(PKG_CONFIG_EXECUTABLE env)
set(PKG_CONFIG_ARGN
    "PKG_CONFIG_SYSROOT_DIR=${ZUNBEL_LINUX_SYSROOT}"
    "PKG_CONFIG_LIBDIR=${ZUNBEL_LINUX_SYSROOT}/usr/local/lib/pkgconfig:${ZUNBEL_LINUX_SYSROOT}/usr/lib/${ZUNBEL_LINUX_TRIPLET}/pkgconfig:${ZUNBEL_LINUX_SYSROOT}/usr/share/pkgconfig"
    PKG_CONFIG_PATH=
    pkg-config)

# The compiler searches its own library folders before the tree's (a native one this machine's, a
# cross compiler those of the C library it brings); the tree's are named first (its start files
# with -B), so nothing of a newer C library is linked.
string(JOIN " " zunbel_portable_link
    "-B${ZUNBEL_LINUX_SYSROOT}/usr/lib/${ZUNBEL_LINUX_TRIPLET}/"
    "-L${ZUNBEL_LINUX_SYSROOT}/usr/local/lib"
    "-L${ZUNBEL_LINUX_SYSROOT}/usr/lib/${ZUNBEL_LINUX_TRIPLET}"
    "-L${ZUNBEL_LINUX_SYSROOT}/lib/${ZUNBEL_LINUX_TRIPLET}"
    -static-libstdc++
    "-Wl,--whole-archive,${zunbel_floor_library},--no-whole-archive")
if(ZUNBEL_LINUX_ARCH STREQUAL "aarch64")
    # Segments aligned for the largest pages an ARM64 kernel uses (64 KB), so that the binaries load
    # on 16 KB and 64 KB page systems (Raspberry Pi 5, Apple silicon) as on 4 KB ones.
    string(APPEND zunbel_portable_link " -Wl,-z,max-page-size=0x10000")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${zunbel_portable_link}")
# A library may not leave a symbol for the loader to find at run time on a system that lacks it.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${zunbel_portable_link} -Wl,-z,defs")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${zunbel_portable_link} -Wl,-z,defs")
