# The 64-bit Windows module, cross-built with MinGW-w64 (cmake/toolchains/mingw-w64-x86_64.cmake).

# Debian's JUCE decodes PNG and JPEG with the system libraries; for Windows they are cross-built
# by scripts/setup.sh --windows.
find_path(ZUNBEL_PNG_INCLUDE_DIR png.h REQUIRED)
find_library(ZUNBEL_PNG_LIBRARY NAMES png16 png REQUIRED)
find_path(ZUNBEL_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
find_library(ZUNBEL_JPEG_LIBRARY NAMES jpeg REQUIRED)
find_library(ZUNBEL_ZLIB_LIBRARY NAMES z REQUIRED)
target_include_directories(Zunbel PRIVATE "${ZUNBEL_PNG_INCLUDE_DIR}" "${ZUNBEL_JPEG_INCLUDE_DIR}")

# The module reads no audio files, so none of the framework's codecs are built into it.
target_compile_definitions(Zunbel PUBLIC JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_MP3AUDIOFORMAT=0
                                         JUCE_USE_WINDOWS_MEDIA_FORMAT=0)

# The framework asks Direct2D for newer interfaces at run time (and falls back where Windows lacks
# them); the headers declare them only for a target of Windows 10 1809 (RS5) or later.
target_compile_definitions(Zunbel PUBLIC NTDDI_VERSION=0x0A000006)

# MSVC names the Windows libraries in the framework's sources (#pragma comment(lib)), which
# g++ ignores: they are named here instead.
set(ZUNBEL_WINDOWS_FRAMEWORK_LIBRARIES
    "${ZUNBEL_PNG_LIBRARY}" "${ZUNBEL_JPEG_LIBRARY}" "${ZUNBEL_ZLIB_LIBRARY}"
    kernel32 user32 gdi32 comdlg32 ole32 oleaut32 uuid shell32 shlwapi advapi32 version winmm
    ws2_32 wininet imm32 dwmapi comctl32 dbghelp dxgi dcomp d3d11 d2d1 dwrite rpcrt4 winspool sapi)
target_link_libraries(Zunbel PUBLIC ${ZUNBEL_WINDOWS_FRAMEWORK_LIBRARIES})

# The C and C++ runtimes go into the module, which then needs nothing beyond Windows' own DLLs.
set(ZUNBEL_WINDOWS_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
target_link_options(Zunbel_VST3 PRIVATE ${ZUNBEL_WINDOWS_STATIC_RUNTIME})

# The framework's helper that writes moduleinfo.json runs under Wine during the build. Its entry
# point is wmain, which MinGW reaches only with -municode.
if(TARGET juce_vst3_helper)
    target_link_options(juce_vst3_helper PRIVATE -municode ${ZUNBEL_WINDOWS_STATIC_RUNTIME})
endif()
