# Copies the symbols of a built binary into DEBUG_DIR, where debuggers look them up by the
# binary's build ID (.build-id/xx/yyyy.debug), with a link named after its target beside it (the
# VST3 and LV2 libraries share a file name). Installs strip the binary; these files stay in the
# build tree.
#   cmake -DBINARY=... -DNAME=<target> -DDEBUG_DIR=... -DOBJCOPY=... -DREADELF=... -P SplitDebugSymbols.cmake
execute_process(COMMAND "${READELF}" -n "${BINARY}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${BINARY} has no build ID")
endif()
set(debug_file "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
get_filename_component(debug_folder "${debug_file}" DIRECTORY)
file(MAKE_DIRECTORY "${debug_folder}")
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${BINARY}" "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
# The link points at the newest build; the symbols of the build before it go.
set(link "${DEBUG_DIR}/${NAME}.debug")
if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" previous)
    if(NOT previous STREQUAL debug_file)
        file(REMOVE "${previous}")
    endif()
endif()
file(CREATE_LINK "${debug_file}" "${link}" SYMBOLIC)
