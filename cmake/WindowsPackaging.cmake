# The Windows download: a .zip holding the "Kestrune Zunbel.vst3" bundle, made by CPack, to be
# unpacked into C:\Program Files\Common Files\VST3. The module in it is stripped of its symbols.

install(DIRECTORY "${ZUNBEL_VST3_BUNDLE}" DESTINATION . USE_SOURCE_PERMISSIONS COMPONENT plugin)
install(CODE "
    file(GLOB_RECURSE modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Kestrune Zunbel.vst3/Contents/x86_64-win/*.vst3\")
    foreach(module IN LISTS modules)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT plugin)

set(CPACK_PACKAGE_NAME "KestruneZunbel")
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "KestruneZunbel-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENTS_ALL plugin)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
