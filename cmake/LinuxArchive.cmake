# The Linux release archive, kestrune-zunbel-<version>-linux-<arch>.tar.gz, made from the portable
# build (cmake/toolchains/linux-portable.cmake) by packaging/linux/make-archive.sh:
#   cmake --build build --target zunbel_linux_archive
# It holds the two plug-in bundles, zunbel and its manual page, the factory presets, the installer,
# a README and the licences of the project and of every library compiled in.

set(ZUNBEL_LINUX_ARCHIVE_NAME "kestrune-zunbel-${PROJECT_VERSION}-linux-${ZUNBEL_LINUX_ARCH}")
set(ZUNBEL_LINUX_ARCHIVE "${PROJECT_BINARY_DIR}/${ZUNBEL_LINUX_ARCHIVE_NAME}.tar.gz")
# Beside it, the archive's folder unpacked, for the tests.
set(ZUNBEL_LINUX_ARCHIVE_FOLDER "${PROJECT_BINARY_DIR}/${ZUNBEL_LINUX_ARCHIVE_NAME}")

set(zunbel_archive_sources
    "${PROJECT_SOURCE_DIR}/packaging/linux/make-archive.sh"
    "${PROJECT_SOURCE_DIR}/packaging/linux/install.sh"
    "${PROJECT_SOURCE_DIR}/packaging/linux/README.txt"
    "${PROJECT_SOURCE_DIR}/scripts/path-note.sh"
    "${PROJECT_SOURCE_DIR}/packaging/copyright"
    "${PROJECT_SOURCE_DIR}/packaging/changelog")
add_custom_command(OUTPUT "${ZUNBEL_LINUX_ARCHIVE}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/linux/make-archive.sh" "${PROJECT_BINARY_DIR}"
            "${ZUNBEL_LINUX_ARCHIVE_NAME}" "${PROJECT_VERSION}" "${ZUNBEL_LINUX_ARCH}" "${CMAKE_STRIP}"
            "${ZUNBEL_VST3_BUNDLE}" "${ZUNBEL_LV2_BUNDLE}" "$<TARGET_FILE:zunbel>"
            "${PROJECT_BINARY_DIR}/tools/zunbel/zunbel.1.gz" "${ZUNBEL_FACTORY_PRESETS_DIR}"
            "${ZUNBEL_LINUX_SYSROOT}/usr/local/share/licences"
    DEPENDS Zunbel_VST3 Zunbel_LV2 zunbel zunbel_manual_page zunbel_factory_presets
            "${ZUNBEL_FACTORY_PRESETS_DIR}.stamp" ${zunbel_archive_sources}
    COMMENT "Making ${ZUNBEL_LINUX_ARCHIVE_NAME}.tar.gz"
    VERBATIM)
add_custom_target(zunbel_linux_archive DEPENDS "${ZUNBEL_LINUX_ARCHIVE}")

# The .deb, from the same binaries, made by CPack (cmake/Packaging.cmake) into linux-deb/: one
# package for Debian 11, 12 and 13 alike, since its binaries need only what all three have.
add_custom_target(zunbel_linux_deb
    COMMAND "${CMAKE_CPACK_COMMAND}" --config "${PROJECT_BINARY_DIR}/CPackConfig.cmake" -G DEB
            -B "${PROJECT_BINARY_DIR}/linux-deb"
    DEPENDS Zunbel_VST3 Zunbel_LV2 zunbel zunbel_manual_page zunbel_factory_presets zunbel_package_documents
    WORKING_DIRECTORY "${PROJECT_BINARY_DIR}"
    COMMENT "Making the .deb"
    VERBATIM)
