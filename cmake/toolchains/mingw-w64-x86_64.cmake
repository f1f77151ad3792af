# Cross-builds the 64-bit Windows module on Debian with MinGW-w64 (posix threads), running the
# build's Windows helper programs under Wine. The framework builds its own code generator for the
# build machine by itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZUNBEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZUNBEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUNBEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUNBEL_MINGW_TRIPLE}-windres)

# Libraries cross-built by scripts/setup.sh (PNG and JPEG decoding) live beside the toolchain's own.
get_filename_component(zunbel_toolchain_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(ZUNBEL_MINGW_PREFIX "${zunbel_toolchain_root}/third_party/mingw64" CACHE PATH
    "Prefix holding the cross-built libpng and libjpeg")
set(CMAKE_FIND_ROOT_PATH /usr/${ZUNBEL_MINGW_TRIPLE} "${ZUNBEL_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs of the build and its tests run under Wine, in a Wine prefix of the build's own.
# Wine's offers to install its .NET and HTML engines when it makes a prefix are turned off: with a
# display they would wait for an answer.
find_program(ZUNBEL_WINE NAMES wine64 wine)
if(ZUNBEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
        "WINEDLLOVERRIDES=mscoree,mshtml=" "${ZUNBEL_WINE}")
endif()
