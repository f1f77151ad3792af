# Reads the built Windows module with the toolchain's objdump, as a packager would check it:
# it must export the three VST3 entry points and nothing else, import only DLLs that every
# 64-bit Windows has, and carry a version resource.
#   cmake -DOBJDUMP=... -DMODULE=... -P CheckModuleFile.cmake
cmake_policy(SET CMP0057 NEW)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "objdump could not read ${MODULE} (${failed})")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" export_table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" exports "${export_table}")
list(TRANSFORM exports REPLACE "^.*\\] " "")
list(SORT exports)
if(NOT exports STREQUAL "ExitDll;GetPluginFactory;InitDll")
    message(FATAL_ERROR "the module exports '${exports}', not exactly ExitDll, GetPluginFactory and InitDll")
endif()

# Windows' own DLLs (the C runtime msvcrt.dll included); the C++ runtime is linked in statically.
set(system_dlls advapi32 comctl32 comdlg32 d2d1 d3d11 dbghelp dcomp dwmapi dxgi gdi32 imm32 kernel32
    msvcrt ole32 oleaut32 rpcrt4 sapi shell32 shlwapi user32 uxtheme version winmm wininet winspool.drv ws2_32)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
        message(FATAL_ERROR "the module needs ${line}, which Windows does not bring")
    endif()
endforeach()
list(LENGTH imports import_count)

execute_process(COMMAND "${OBJDUMP}" -h "${MODULE}" OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "\\.rsrc")
    message(FATAL_ERROR "the module has no resource section (no version resource)")
endif()
message(STATUS "exports ${exports}; imports ${import_count} Windows DLLs; has resources")
