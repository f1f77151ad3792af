# The shared code of zunbel.exe. The module's shared code ("Zunbel", cmake/MinGW.cmake) leaves out
# plug-in hosting and the audio codecs, which the module does not use; the tool needs both, so it
# gets the framework compiled once more with them: hosting VST3 modules, reading FLAC and Ogg
# Vorbis through libFLAC, libogg and libvorbis (cross-built by scripts/setup.sh --windows like the
# image libraries) and MP3 through the framework's own decoder.

find_path(ZUNBEL_FLAC_INCLUDE_DIR FLAC/all.h REQUIRED)
find_path(ZUNBEL_VORBIS_INCLUDE_DIR vorbis/vorbisfile.h REQUIRED)
set(zunbel_codec_libraries)
foreach(library FLAC vorbisenc vorbisfile vorbis ogg)
    find_library(ZUNBEL_${library}_LIBRARY NAMES ${library} REQUIRED)
    list(APPEND zunbel_codec_libraries "${ZUNBEL_${library}_LIBRARY}")
endforeach()

# Besides the state guard, zunbel check measures with the plug-in's chain and draws with its palette.
add_library(ZunbelToolCode STATIC
    "${CMAKE_SOURCE_DIR}/source/StateBlockGuard.cpp"
    "${CMAKE_SOURCE_DIR}/source/ChainCoefficients.cpp"
    "${CMAKE_SOURCE_DIR}/source/ChainMaths.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/CertainRounding.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/ExactDecibels.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/ExactExp.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/ExactLog10.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/ExactPowerOfTen.cpp"
    "${CMAKE_SOURCE_DIR}/source/maths/ExponentialCore.cpp"
    "${CMAKE_SOURCE_DIR}/source/StereoChain.cpp"
    "${CMAKE_SOURCE_DIR}/source/ui/Palette.cpp")
target_include_directories(ZunbelToolCode PUBLIC
    "${CMAKE_SOURCE_DIR}/source" "${ZUNBEL_PNG_INCLUDE_DIR}" "${ZUNBEL_JPEG_INCLUDE_DIR}"
    "${ZUNBEL_FLAC_INCLUDE_DIR}" "${ZUNBEL_VORBIS_INCLUDE_DIR}")
target_compile_definitions(ZunbelToolCode PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    FLAC__NO_DLL
    NTDDI_VERSION=0x0A000006
    # The version the tool reports, the plug-in's, as the Linux tool has it from the plug-in's code.
    JucePlugin_VersionString="${PROJECT_VERSION}")
target_link_libraries(ZunbelToolCode
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        juce::juce_recommended_config_flags
        ${zunbel_codec_libraries}
        ${ZUNBEL_WINDOWS_FRAMEWORK_LIBRARIES})
