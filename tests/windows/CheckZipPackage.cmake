# Makes the Windows .zip with CPack and looks inside: the bundle's module (stripped) and its
# moduleinfo.json, at the top of the archive, ready to be copied into the VST3 folder, beside the
# README and the licence.
#   cmake -DBUILD_DIR=... -DOBJDUMP=... -P CheckZipPackage.cmake

execute_process(COMMAND cpack -G ZIP WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
    message(FATAL_ERROR "cpack failed (${failed}):\n${out}")
endif()
file(GLOB zips "${BUILD_DIR}/KestruneZunbel-*-windows-x64.zip")
list(LENGTH zips count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .zip in ${BUILD_DIR}, found '${zips}'")
endif()

set(unpacked "${BUILD_DIR}/zip-check")
file(REMOVE_RECURSE "${unpacked}")
file(MAKE_DIRECTORY "${unpacked}")
file(ARCHIVE_EXTRACT INPUT "${zips}" DESTINATION "${unpacked}")
file(GLOB_RECURSE entries RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT entries)
set(expected "Kestrune Zunbel.vst3/Contents/Resources/moduleinfo.json;Kestrune Zunbel.vst3/Contents/x86_64-win/Kestrune Zunbel.vst3;LICENCE.txt;README.txt")
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "the .zip holds '${entries}'")
endif()

# Its result is checked: a crashed objdump would list no sections, debugging ones included.
execute_process(COMMAND "${OBJDUMP}" -h "${unpacked}/Kestrune Zunbel.vst3/Contents/x86_64-win/Kestrune Zunbel.vst3"
                OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "the module in the .zip still has debugging sections")
endif()
file(READ "${unpacked}/Kestrune Zunbel.vst3/Contents/Resources/moduleinfo.json" info)
if(NOT info MATCHES "\"Name\": \"Kestrune Zunbel\"")
    message(FATAL_ERROR "moduleinfo.json does not name the plug-in:\n${info}")
endif()
file(READ "${unpacked}/README.txt" readme)
file(READ "${unpacked}/LICENCE.txt" licence)
if(NOT readme MATCHES "Installing on Windows" OR NOT licence MATCHES "Upstream-Name: Kestrune Zunbel"
   OR NOT licence MATCHES "==== libFLAC ====")
    message(FATAL_ERROR "README.txt or LICENCE.txt in the .zip is not the release's")
endif()
file(REMOVE_RECURSE "${unpacked}")
