# Packages holding the VST3 bundle and the command-line tool: a .tar.gz and a .deb.
# "cmake --install" puts the bundle into ZUNBEL_VST3_INSTALL_DIR (component "plugin") and the
# tool into <prefix>/bin (component "tool"). Packages put the bundle under <prefix>/lib/vst3,
# the folder Linux hosts search, through a component that a plain install skips.

install(DIRECTORY "${ZUNBEL_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS
        COMPONENT packaged_plugin EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME "kestrune-zunbel")
set(CPACK_PACKAGE_VENDOR "Kestrune")
set(CPACK_PACKAGE_CONTACT "Kestrune <support@kestrune.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo utility VST3 plug-in and the zunbel command-line renderer")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Only these two components, both in a single package.
set(CPACK_COMPONENTS_ALL tool packaged_plugin)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
