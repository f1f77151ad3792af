# The compiler of the portable Linux build for an architecture, with the arguments it cannot work
# without: shared by the build (cmake/toolchains/linux-portable.cmake) and by the set-up that
# builds the static libraries into the tree (scripts/setup-linux.sh), so that both compile alike.
#   zunbel_portable_compiler(RESULT LANGUAGE ARCH SYSROOT)   RESULT: the command, as a list
# As a script, it prints the command for a shell:
#   cmake -DLANGUAGE=C -DARCH=aarch64 -DSYSROOT=third_party/linux-sysroot-aarch64 -P PortableCompiler.cmake
#
# On this machine's own architecture it is the machine's compiler (the tree is named to it with
# --sysroot). For another, it is Debian's cross compiler of the same GCC, which brings a C library
# of its own (Debian 12's, glibc 2.36) and searches its headers before the tree's: here it searches
# its own C++ and built-in headers, then the tree's (multiarch folder included), and never those.
#
# On ARM64 every file is compiled without contraction: GCC fuses a * b + c into one fused
# multiply-add there by default, which rounds once where x86-64 rounds twice, and the samples would
# differ. (x86-64's baseline has no such instruction, so nothing is fused there.)

function(zunbel_linux_triplet result arch)
    if(arch STREQUAL "x86_64")
        set(${result} x86_64-linux-gnu PARENT_SCOPE)
    elseif(arch STREQUAL "aarch64")
        set(${result} aarch64-linux-gnu PARENT_SCOPE)
    else()
        message(FATAL_ERROR "No portable Linux build for '${arch}' (x86_64, aarch64)")
    endif()
endfunction()

function(zunbel_portable_compiler result language arch sysroot)
    zunbel_linux_triplet(triplet "${arch}")
    if(language STREQUAL "CXX")
        set(driver g++)
        set(source_language c++)
    else()
        set(driver gcc)
        set(source_language c)
    endif()

    set(arguments "")
    if(arch STREQUAL "aarch64")
        list(APPEND arguments -ffp-contract=off)
    endif()

    cmake_host_system_information(RESULT host_arch QUERY OS_PLATFORM)
    if(arch STREQUAL host_arch)
        set(${result} ${driver} ${arguments} PARENT_SCOPE)
        return()
    endif()

    set(compiler ${triplet}-${driver})
    find_program(compiler_path ${compiler} NO_CACHE)
    if(NOT compiler_path)
        message(FATAL_ERROR "${compiler} is missing: bash scripts/setup.sh --linux-aarch64 installs it")
    endif()
    # The folders the compiler searches on its own (a tree without headers named, so none of its).
    execute_process(COMMAND "${compiler_path}" --sysroot=/nonexistent -E -x ${source_language} -v /dev/null
                    OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT said MATCHES "#include <[.][.][.]> search starts here:\n(.*)\nEnd of search list")
        message(FATAL_ERROR "${compiler} did not list its header folders:\n${said}")
    endif()
    string(REPLACE "\n" ";" folders "${CMAKE_MATCH_1}")
    list(APPEND arguments -nostdinc)
    foreach(folder IN LISTS folders)
        string(STRIP "${folder}" folder)
        get_filename_component(folder "${folder}" REALPATH)
        # (/usr/<triplet>/include: the cross toolchain's own C library and kernel headers)
        if(NOT folder MATCHES "/${triplet}/include$")
            list(APPEND arguments -isystem "${folder}")
        endif()
    endforeach()
    foreach(folder usr/local/include usr/include/${triplet} usr/include)
        list(APPEND arguments -isystem "${sysroot}/${folder}")
    endforeach()
    set(${result} ${compiler_path} ${arguments} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT LANGUAGE OR NOT ARCH OR NOT SYSROOT)
        message(FATAL_ERROR "usage: cmake -DLANGUAGE=C|CXX -DARCH=ARCH -DSYSROOT=TREE -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    get_filename_component(SYSROOT "${SYSROOT}" ABSOLUTE)
    zunbel_portable_compiler(command ${LANGUAGE} ${ARCH} "${SYSROOT}")
    list(JOIN command " " command)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${command}")
endif()
