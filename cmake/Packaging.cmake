# The package holding the VST3 and LV2 bundles and the command-line tool: a .deb.
# "cmake --install" puts the bundles into ZUNBEL_VST3_INSTALL_DIR and ZUNBEL_LV2_INSTALL_DIR
# (component "plugin") and the tool and its manual page under <prefix> (component "tool").
# Packages put the bundles under <prefix>/lib/vst3 and <prefix>/lib/lv2, the folders Linux hosts
# search, and the copyright and changelog files under <prefix>/share/doc, through components
# that a plain install skips.

install(DIRECTORY "${ZUNBEL_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS
        COMPONENT packaged_plugin EXCLUDE_FROM_ALL)
if(TARGET Zunbel_LV2)
    install(DIRECTORY "${ZUNBEL_LV2_BUNDLE}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS
            COMPONENT packaged_plugin EXCLUDE_FROM_ALL)
endif()

# install(TARGETS) strips the tool by itself; the modules arrive inside the bundles' folders.
function(zunbel_strip_installed_module component folder bundle)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB_RECURSE modules \"\$ENV{DESTDIR}${folder}/${bundle}/*.so\")
            foreach(module IN LISTS modules)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                        --remove-section=.note \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()" COMPONENT ${component} ${ARGN})
endfunction()
zunbel_strip_installed_module(plugin "${ZUNBEL_VST3_INSTALL_DIR}" "Kestrune Zunbel.vst3")
zunbel_strip_installed_module(packaged_plugin "\${CMAKE_INSTALL_PREFIX}/lib/vst3" "Kestrune Zunbel.vst3" EXCLUDE_FROM_ALL)
if(TARGET Zunbel_LV2)
    zunbel_strip_installed_module(plugin "${ZUNBEL_LV2_INSTALL_DIR}" "Kestrune Zunbel.lv2")
    zunbel_strip_installed_module(packaged_plugin "\${CMAKE_INSTALL_PREFIX}/lib/lv2" "Kestrune Zunbel.lv2" EXCLUDE_FROM_ALL)
endif()

# What Debian wants beside every package's files.
if(UNIX)
    file(STRINGS packaging/changelog zunbel_changelog_top LIMIT_COUNT 1)
    if(NOT zunbel_changelog_top MATCHES "^kestrune-zunbel \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/changelog does not start with an entry for version ${PROJECT_VERSION}")
    endif()
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packaging")
    add_custom_command(OUTPUT packaging/changelog.gz
        COMMAND gzip -9 -n -c "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog" > packaging/changelog.gz
        DEPENDS packaging/changelog
        COMMENT "Compressing the package's changelog")
    add_custom_target(zunbel_package_documents ALL DEPENDS packaging/changelog.gz)
    set(zunbel_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/kestrune-zunbel")
    install(FILES packaging/copyright "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz"
            DESTINATION "${zunbel_doc_dir}" COMPONENT packaged_documents EXCLUDE_FROM_ALL)
    # The portable build has libraries built in: their copyright files, and the word to lintian
    # that they are meant to be there.
    if(ZUNBEL_PORTABLE)
        install(DIRECTORY "${ZUNBEL_LINUX_SYSROOT}/usr/local/share/licences/" DESTINATION "${zunbel_doc_dir}/licences"
                COMPONENT packaged_documents EXCLUDE_FROM_ALL)
        install(FILES packaging/linux/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
                RENAME kestrune-zunbel COMPONENT packaged_documents EXCLUDE_FROM_ALL)
    endif()
endif()

set(CPACK_PACKAGE_NAME "kestrune-zunbel")
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_CONTACT "Kestrune <support@kestrune.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo utility VST3 and LV2 plug-in and command-line renderer")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kestrune Zunbel is a stereo utility effect for every bus of a digital audio
workstation: DC blocking, polarity of either channel, channel swap, stereo
width from 0 to 200 %, mono fold-down, mono bass below a chosen frequency,
linear balance and a click-free output gain of plus or minus 24 dB. It meters
the output's correlation and the peak of each channel.
.
This package holds the plug-in as VST3 and as LV2, installed where Linux
hosts look for them, and zunbel, a command-line tool that renders WAV,
AIFF, FLAC, Ogg Vorbis and MP3 files through the plug-in, shows what a host
sees of it and saves and shows its presets.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The tarball for Linux is the release archive (cmake/LinuxArchive.cmake), made from the portable build.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Only these components, all in a single package.
set(CPACK_COMPONENTS_ALL tool packaged_plugin packaged_documents)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
if(ZUNBEL_PORTABLE)
    # What the release's binaries need, at the versions Debian 11 has: dpkg-shlibdeps would take
    # the versions from this machine's Debian 12, whose C library package claims its libpthread
    # and libdl for 2.34 and later. (The binaries' floor is checked by tests/portable/check-elf.py.)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.31), libgcc-s1 (>= 4.2), libfreetype6 (>= 2.8), libfontconfig1 (>= 2.12.6)")
    # A cross-built package is for the architecture built, not this machine's.
    if(ZUNBEL_LINUX_ARCH STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    endif()
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
