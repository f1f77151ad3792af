# The plug-in. Its shared-code target "Zunbel" is a static library holding the JUCE modules
# and the plug-in's own code, compiled once; the VST3 module, the tests and the tools all link it.

# LV2 is built where it is native, on Linux; the cross-built Windows module is VST3 only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(zunbel_formats VST3 LV2)
else()
    set(zunbel_formats VST3)
endif()

# The LV2 URI is the plug-in's identity for LV2 hosts, like the VST3 class IDs: never change it.
set(ZUNBEL_LV2_URI "https://kestrune.example/plugins/zunbel")

juce_add_plugin(Zunbel
    PRODUCT_NAME "Kestrune Zunbel"
    PLUGIN_NAME "Kestrune Zunbel"
    COMPANY_NAME "Kestrune"
    COMPANY_WEBSITE "${ZUNBEL_MANUFACTURER_URL}"
    COMPANY_EMAIL ""
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Kstr
    PLUGIN_CODE Zbl1
    FORMATS ${zunbel_formats}
    LV2URI "${ZUNBEL_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Zunbel PRIVATE
    source/ParameterLayout.cpp
    source/ParameterSnapshot.cpp
    source/ProcessorState.cpp
    source/StateBlockGuard.cpp
    source/ChainCoefficients.cpp
    source/ChainMaths.cpp
    source/maths/CertainRounding.cpp
    source/maths/ExactDecibels.cpp
    source/maths/ExactExp.cpp
    source/maths/ExactLog10.cpp
    source/maths/ExactPowerOfTen.cpp
    source/maths/ExponentialCore.cpp
    source/StereoChain.cpp
    source/TamskZunbelProcessor.cpp
    source/ui/AccessibleReadout.cpp
    source/ui/ControlOrder.cpp
    source/ui/FocusOutline.cpp
    source/ui/GradientFill.cpp
    source/ui/LayerPicture.cpp
    source/ui/OrvelKnob.cpp
    source/ui/OrvelLadderMeter.cpp
    source/ui/OrvelLookAndFeel.cpp
    source/ui/OrvelPillButton.cpp
    source/ui/PaintedByParent.cpp
    source/ui/Palette.cpp
    source/ui/TextLayouts.cpp
    source/ui/TamskZunbelEditor.cpp
    source/ui/TamskZunbelEditorPainting.cpp)

# The editor's fonts (fetched by scripts/setup.sh) and pictures, built into the module.
foreach(font ChakraPetch-Regular.ttf VT323-Regular.ttf)
    if(NOT EXISTS "${ZUNBEL_FONTS_DIR}/${font}")
        message(FATAL_ERROR "${ZUNBEL_FONTS_DIR}/${font} is missing: run scripts/setup.sh")
    endif()
endforeach()
juce_add_binary_data(ZunbelResources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        "${ZUNBEL_FONTS_DIR}/ChakraPetch-Regular.ttf"
        "${ZUNBEL_FONTS_DIR}/VT323-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/resources/wordmark.png"
        "${CMAKE_SOURCE_DIR}/resources/dog.png")
set_target_properties(ZunbelResources PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_include_directories(Zunbel PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")

target_compile_definitions(Zunbel
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        ZUNBEL_MANUFACTURER_URL="${ZUNBEL_MANUFACTURER_URL}")
if(NOT MINGW)
    target_compile_definitions(Zunbel
        PUBLIC
            # The same library also serves the tests and tools that load the built module.
            JUCE_PLUGINHOST_VST3=1
            # zunbel reads FLAC, Ogg Vorbis and MP3 besides WAV and AIFF. The framework only decodes
            # MP3, whose patents have run out; the module itself uses none of these formats.
            JUCE_USE_FLAC=1
            JUCE_USE_OGGVORBIS=1
            JUCE_USE_MP3AUDIOFORMAT=1)
endif()

target_link_libraries(Zunbel
    PRIVATE
        ZunbelResources
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags)

# A multiply and an add stay two roundings: no compiler may fuse them into one FMA instruction
# where the target has one, so the chain gives the same bits on every compiler and target.
# (MSVC does not contract unless asked to with /fp:contract.)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(ZUNBEL_EXACT_FLOAT_OPTIONS -ffp-contract=off)
else()
    set(ZUNBEL_EXACT_FLOAT_OPTIONS "")
endif()

# Our own sources build under the framework's recommended warnings (not applied to JUCE's) and
# with exact floating-point contraction rules.
function(zunbel_apply_own_code_options)
    get_target_property(flags juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_SOURCE_DIR}"
                                PROPERTIES COMPILE_OPTIONS "${flags};${ZUNBEL_EXACT_FLOAT_OPTIONS}")
endfunction()
get_target_property(zunbel_own_sources Zunbel SOURCES)
list(FILTER zunbel_own_sources INCLUDE REGEX "^source/.*\\.cpp$")
zunbel_apply_own_code_options(${zunbel_own_sources})

# Links the compiled plug-in library into another target (tests, tools, benchmarks) with the
# same headers and settings, without compiling any JUCE module again. Another library of the
# framework's code may be named after the target (the Windows tool's, cmake/WindowsTool.cmake).
function(zunbel_link_shared_code target)
    set(library Zunbel)
    if(ARGC GREATER 1)
        set(library ${ARGV1})
    endif()
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE ${library})
endfunction()

# The processor never suspends processing and never takes its callback lock, so the VST3 and LV2
# wrappers run its blocks without that lock (an option of our framework patches): the audio
# thread takes no lock. The definitions matter only where the wrappers are compiled.
set(ZUNBEL_VST3_WRAPPER_DEFINITIONS JUCE_VST3_PROCESS_WITHOUT_CALLBACK_LOCK=1)
target_compile_definitions(Zunbel_VST3 PRIVATE ${ZUNBEL_VST3_WRAPPER_DEFINITIONS})
set(ZUNBEL_LV2_WRAPPER_DEFINITIONS JUCE_LV2_PROCESS_WITHOUT_CALLBACK_LOCK=1)
if(TARGET Zunbel_LV2)
    target_compile_definitions(Zunbel_LV2 PRIVATE ${ZUNBEL_LV2_WRAPPER_DEFINITIONS})
endif()

# Where tests and tools find the module this build produced.
get_target_property(ZUNBEL_VST3_BUNDLE Zunbel_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

include(GNUInstallDirs)
set(ZUNBEL_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Folder the VST3 bundle is installed into")
install(DIRECTORY "${ZUNBEL_VST3_BUNDLE}" DESTINATION "${ZUNBEL_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS
        COMPONENT plugin)

# The LV2 bundle, where LV2 hosts look for a user's plug-ins. Its library is named like the
# VST3 module's, without the "lib" a shared library would get.
if(TARGET Zunbel_LV2)
    set_target_properties(Zunbel_LV2 PROPERTIES PREFIX "")
    get_target_property(ZUNBEL_LV2_BUNDLE Zunbel_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
    set(ZUNBEL_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Folder the LV2 bundle is installed into")
    install(DIRECTORY "${ZUNBEL_LV2_BUNDLE}" DESTINATION "${ZUNBEL_LV2_INSTALL_DIR}" USE_SOURCE_PERMISSIONS
            COMPONENT plugin)
endif()

if(MINGW)
    include(cmake/MinGW.cmake)
endif()

# The module exports the VST3 entry points and nothing else (a DLL exports only what is marked
# for export anyway). Linking the system libraries only where they are used keeps the decoders
# that zunbel needs out of the module's dependencies.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(zunbel_exports_map "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Vst3ModuleExports.map")
    target_link_options(Zunbel_VST3 PRIVATE "LINKER:--version-script=${zunbel_exports_map}" LINKER:--as-needed)
    set_property(TARGET Zunbel_VST3 APPEND PROPERTY LINK_DEPENDS "${zunbel_exports_map}")
    set(zunbel_lv2_exports_map "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2ModuleExports.map")
    target_link_options(Zunbel_LV2 PRIVATE "LINKER:--version-script=${zunbel_lv2_exports_map}" LINKER:--as-needed)
    set_property(TARGET Zunbel_LV2 APPEND PROPERTY LINK_DEPENDS "${zunbel_lv2_exports_map}")
endif()

# Packages (and "cmake --install --strip") get stripped binaries. The symbols stay in the build
# tree, in build/debug, found by the binaries' build IDs: for a packaged binary, point the
# debugger there (gdb -iex "set debug-file-directory build/debug").
function(zunbel_keep_debug_symbols target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT ZUNBEL_SANITIZERS AND NOT ZUNBEL_FUZZ)
        target_link_options(${target} PRIVATE LINKER:--build-id)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" -DBINARY=$<TARGET_FILE:${target}> -DNAME=${target} -DDEBUG_DIR=${PROJECT_BINARY_DIR}/debug
                    -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF}
                    -P "${PROJECT_SOURCE_DIR}/cmake/SplitDebugSymbols.cmake"
            VERBATIM)
    endif()
endfunction()
zunbel_keep_debug_symbols(Zunbel_VST3)
if(TARGET Zunbel_LV2)
    zunbel_keep_debug_symbols(Zunbel_LV2)
endif()

# In sanitizer builds the module takes the sanitizer runtime from the program that loads it.
# (The framework's LV2 helper, which loads the library during the build, is linked with the
# same sanitizer options, so it brings that runtime.)
if(ZUNBEL_SANITIZERS OR ZUNBEL_FUZZ)
    target_link_options(Zunbel_VST3 PRIVATE -Wl,-z,undefs)
    if(TARGET Zunbel_LV2)
        target_link_options(Zunbel_LV2 PRIVATE -Wl,-z,undefs)
    endif()
endif()

# Debian's JUCE drops the FLAC and Ogg Vorbis codecs built into juce_audio_formats and expects
# the system libraries instead; the framework's CMake support does not link them, so link them here.
file(STRINGS "${ZUNBEL_JUCE_DIR}/modules/juce_core/juce_core.h" zunbel_juce_without_flac
     REGEX "^#define JUCE_INCLUDE_FLAC_CODE 0")
file(STRINGS "${ZUNBEL_JUCE_DIR}/modules/juce_core/juce_core.h" zunbel_juce_without_vorbis
     REGEX "^#define JUCE_INCLUDE_OGGVORBIS_CODE 0")
if(MINGW)
    # The cross-built Windows module reads no audio files.
    set(zunbel_juce_without_flac "")
    set(zunbel_juce_without_vorbis "")
endif()
if(zunbel_juce_without_flac OR zunbel_juce_without_vorbis)
    find_package(PkgConfig REQUIRED)
endif()
if(zunbel_juce_without_flac)
    pkg_check_modules(ZUNBEL_FLAC REQUIRED IMPORTED_TARGET flac)
    target_link_libraries(Zunbel PUBLIC PkgConfig::ZUNBEL_FLAC)
endif()
if(zunbel_juce_without_vorbis)
    pkg_check_modules(ZUNBEL_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
    target_link_libraries(Zunbel PUBLIC PkgConfig::ZUNBEL_VORBIS)
endif()

# The framework's FLAC reader shifts negative sample values left, which the undefined-behaviour
# sanitizer reports; every compiler we build with gives the intended result. Only that check, in
# that one framework file, is left out.
if("undefined" IN_LIST ZUNBEL_SANITIZERS)
    set_source_files_properties("${ZUNBEL_JUCE_DIR}/modules/juce_audio_formats/juce_audio_formats.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift-base")
endif()
