# The Windows downloads:
#   KestruneZunbel-<version>-windows-x64.msi   the installer (packaging/windows/zunbel.wxs, built with
#       Debian's wixl): the bundle into C:\Program Files\Common Files\VST3, zunbel.exe, README.txt and
#       LICENCE.txt into C:\Program Files\Kestrune\Zunbel, the factory presets into
#       C:\ProgramData\VST3 Presets\Kestrune\Kestrune Zunbel
#   KestruneZunbel-<version>-windows-x64.zip   for copying by hand, made by CPack: the
#       "Kestrune Zunbel.vst3" bundle, README.txt and LICENCE.txt
# The module in both is stripped of its symbols.

# The licence: the project's copyright file, then those of the libraries built into the module and
# zunbel.exe (Debian's copyright files of the very sources they were built from).
set(zunbel_licence "${CMAKE_BINARY_DIR}/packaging/LICENCE.txt")
file(READ "${CMAKE_SOURCE_DIR}/packaging/copyright" zunbel_licence_text)
string(APPEND zunbel_licence_text "
The Windows module and zunbel.exe also hold these libraries, linked in statically; their
copyright and licence terms follow.
")
foreach(part "zlib:libz-mingw-w64" "libpng:libpng16-16" "libjpeg-turbo:libjpeg62-turbo" "libogg:libogg0"
             "libvorbis:libvorbis0a" "libFLAC:libflac12" "the MinGW-w64 runtime:mingw-w64-common"
             "the GCC runtime libraries (libgcc, libstdc++, winpthreads):gcc-mingw-w64-base")
    string(REGEX MATCH "^(.*):([^:]+)$" matched "${part}")
    set(copyright_file "/usr/share/doc/${CMAKE_MATCH_2}/copyright")
    if(NOT EXISTS "${copyright_file}")
        message(FATAL_ERROR "${copyright_file} is missing: run scripts/setup.sh --windows")
    endif()
    file(READ "${copyright_file}" text)
    string(APPEND zunbel_licence_text "\n\n==== ${CMAKE_MATCH_1} ====\n\n${text}")
endforeach()
file(WRITE "${zunbel_licence}.new" "${zunbel_licence_text}")
file(COPY_FILE "${zunbel_licence}.new" "${zunbel_licence}" ONLY_IF_DIFFERENT)
file(REMOVE "${zunbel_licence}.new")
set(ZUNBEL_WINDOWS_LICENCE "${zunbel_licence}")
set(zunbel_readme "${CMAKE_SOURCE_DIR}/README.md")

# ---- the zip
install(DIRECTORY "${ZUNBEL_VST3_BUNDLE}" DESTINATION . USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(CODE "
    file(GLOB_RECURSE modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Kestrune Zunbel.vst3/Contents/x86_64-win/*.vst3\")
    foreach(module IN LISTS modules)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT plugin)
install(FILES "${zunbel_readme}" DESTINATION . RENAME README.txt COMPONENT plugin)
install(FILES "${zunbel_licence}" DESTINATION . COMPONENT plugin)

set(CPACK_PACKAGE_NAME "KestruneZunbel")
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "KestruneZunbel-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENTS_ALL plugin)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)

# ---- the installer
# The installer's files are gathered in one folder, where wixl finds them by their names (it takes
# no absolute paths); the module is stripped on the way.
find_program(ZUNBEL_WIXL wixl REQUIRED)
set(ZUNBEL_INSTALLER_STAGE "${CMAKE_BINARY_DIR}/installer-files")
set(zunbel_built_module "${ZUNBEL_VST3_BUNDLE}/Contents/x86_64-win/Kestrune Zunbel.vst3")
set(zunbel_staged_files
    "${ZUNBEL_INSTALLER_STAGE}/Kestrune Zunbel.vst3" "${ZUNBEL_INSTALLER_STAGE}/moduleinfo.json"
    "${ZUNBEL_INSTALLER_STAGE}/zunbel.exe" "${ZUNBEL_INSTALLER_STAGE}/README.txt" "${ZUNBEL_INSTALLER_STAGE}/LICENCE.txt")
add_custom_command(OUTPUT ${zunbel_staged_files}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ZUNBEL_INSTALLER_STAGE}"
    COMMAND "${CMAKE_STRIP}" --strip-unneeded -o "${ZUNBEL_INSTALLER_STAGE}/Kestrune Zunbel.vst3" "${zunbel_built_module}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${ZUNBEL_VST3_BUNDLE}/Contents/Resources/moduleinfo.json" "${ZUNBEL_INSTALLER_STAGE}/moduleinfo.json"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:zunbel>" "${ZUNBEL_INSTALLER_STAGE}/zunbel.exe"
    COMMAND "${CMAKE_COMMAND}" -E copy "${zunbel_readme}" "${ZUNBEL_INSTALLER_STAGE}/README.txt"
    COMMAND "${CMAKE_COMMAND}" -E copy "${zunbel_licence}" "${ZUNBEL_INSTALLER_STAGE}/LICENCE.txt"
    # A dependency on a target is one on the file it builds; moduleinfo.json is written with the module.
    DEPENDS Zunbel_VST3 zunbel "${zunbel_readme}" "${zunbel_licence}"
    COMMENT "Gathering the installer's files")

# The factory presets, written as the Linux build writes its own: by the zunbel.exe this build made
# (under Wine) through the module it made. The installer puts them where the VST3 SDK's preset
# locations have Windows hosts look for the presets a plug-in's installer brings for all users
# (Shared_Factory: FOLDERID_ProgramData\VST3 Presets\$COMPANY\$PLUGIN-NAME). Their names come from
# the tool's own list, so the installer's list of files cannot fall behind it.
file(STRINGS "${CMAKE_SOURCE_DIR}/tools/zunbel/preset/FactoryPresets.cpp" zunbel_preset_lines REGEX "^ *{ \"[^\"]+\", {")
set(ZUNBEL_WINDOWS_PRESETS "")
set(zunbel_preset_components "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n")
set(zunbel_preset_refs "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n")
set(zunbel_preset_index 0)
foreach(line IN LISTS zunbel_preset_lines)
    string(REGEX MATCH "\"([^\"]+)\"" matched "${line}")
    set(name "${CMAKE_MATCH_1}")
    list(APPEND ZUNBEL_WINDOWS_PRESETS "${name}.vstpreset")
    math(EXPR zunbel_preset_index "${zunbel_preset_index} + 1")
    # A component's GUID must stay the same from one version to the next: one made from its name.
    string(UUID guid NAMESPACE 5F3C2A1E-8B6D-4E92-A07C-3D1B9E4F6A28 NAME "factory preset ${name}" TYPE SHA1 UPPER)
    string(APPEND zunbel_preset_components
        "  <Component Id=\"FactoryPreset${zunbel_preset_index}\" Guid=\"${guid}\" Win64=\"yes\">\n"
        "    <File Id=\"FactoryPreset${zunbel_preset_index}File\" Name=\"${name}.vstpreset\" Source=\"presets/${name}.vstpreset\" KeyPath=\"yes\"/>\n"
        "  </Component>\n")
    string(APPEND zunbel_preset_refs "  <ComponentRef Id=\"FactoryPreset${zunbel_preset_index}\"/>\n")
endforeach()
if(NOT ZUNBEL_WINDOWS_PRESETS)
    message(FATAL_ERROR "No factory presets found in tools/zunbel/preset/FactoryPresets.cpp")
endif()
set(ZUNBEL_INSTALLER_INCLUDES "${CMAKE_BINARY_DIR}/packaging/installer")
file(CONFIGURE OUTPUT "${ZUNBEL_INSTALLER_INCLUDES}/presets.wxi" CONTENT "${zunbel_preset_components}</Include>\n")
file(CONFIGURE OUTPUT "${ZUNBEL_INSTALLER_INCLUDES}/preset-refs.wxi" CONTENT "${zunbel_preset_refs}</Include>\n")

set(zunbel_staged_presets "")
foreach(preset IN LISTS ZUNBEL_WINDOWS_PRESETS)
    list(APPEND zunbel_staged_presets "${ZUNBEL_INSTALLER_STAGE}/presets/${preset}")
endforeach()
# (Wine shows the machine's root folder as drive Z:, and the tool takes either slash.)
add_custom_command(OUTPUT ${zunbel_staged_presets}
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${ZUNBEL_INSTALLER_STAGE}/presets"
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:zunbel>" preset factory "Z:${ZUNBEL_INSTALLER_STAGE}/presets"
            --plugin "Z:${ZUNBEL_VST3_BUNDLE}"
    DEPENDS zunbel Zunbel_VST3 "${CMAKE_SOURCE_DIR}/tools/zunbel/preset/FactoryPresets.cpp"
    COMMENT "Writing the factory presets with zunbel.exe"
    VERBATIM)
list(APPEND zunbel_staged_files ${zunbel_staged_presets})

add_custom_target(zunbel_installer_files DEPENDS ${zunbel_staged_files})

# zunbel_add_windows_installer(TARGET MSI VERSION): a target that builds the installer MSI of that
# version from this build's files. The build makes the release's; the tests make an older one too.
function(zunbel_add_windows_installer target msi version)
    add_custom_command(OUTPUT "${msi}"
        COMMAND "${ZUNBEL_WIXL}" -a x64 -D "Version=${version}" -D "MakerUrl=${ZUNBEL_MANUFACTURER_URL}"
                -D "ModuleFile=Kestrune Zunbel.vst3" -D ModuleInfo=moduleinfo.json -D ToolFile=zunbel.exe
                -D ReadmeFile=README.txt -D LicenceFile=LICENCE.txt -I "${ZUNBEL_INSTALLER_INCLUDES}"
                -o "${msi}" "${CMAKE_SOURCE_DIR}/packaging/windows/zunbel.wxs"
        WORKING_DIRECTORY "${ZUNBEL_INSTALLER_STAGE}"
        DEPENDS ${zunbel_staged_files} "${CMAKE_SOURCE_DIR}/packaging/windows/zunbel.wxs"
                "${ZUNBEL_INSTALLER_INCLUDES}/presets.wxi" "${ZUNBEL_INSTALLER_INCLUDES}/preset-refs.wxi"
        COMMENT "Building the installer ${msi}")
    add_custom_target(${target} ALL DEPENDS "${msi}")
    add_dependencies(${target} zunbel_installer_files)
endfunction()
set(ZUNBEL_WINDOWS_INSTALLER "${CMAKE_BINARY_DIR}/KestruneZunbel-${PROJECT_VERSION}-windows-x64.msi")
zunbel_add_windows_installer(zunbel_windows_installer "${ZUNBEL_WINDOWS_INSTALLER}" "${PROJECT_VERSION}")
