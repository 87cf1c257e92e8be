# The Windows release with CPack, made from what `cmake --install` puts in place, stripped:
#   cpack --config build/windows/CPackConfig.cmake
#                  -> isoview-<version>-win64.zip and the installer isoview-<version>-win64.exe
# The Debian packages are debian/'s, built with dpkg-buildpackage.
set(CPACK_PACKAGE_NAME isoview)
set(CPACK_PACKAGE_VENDOR "${isoview_company}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The zip written again in an order and with modes of its own, and SHA256SUMS beside it.
find_program(ISOVIEW_BSDTAR bsdtar REQUIRED)
set(CPACK_ISOVIEW_BSDTAR ${ISOVIEW_BSDTAR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/release_files.cmake)

# The zip holds the exe, which is static and needs no DLLs, with README.txt and LICENSE.txt;
# the installer (NSIS) puts the same files under Program Files for every user, with a Start menu
# shortcut and an entry in the system's list of installed programs, and an uninstaller.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};isoview;viewer;/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY isoview)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY isoview)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME isoview)
set(CPACK_NSIS_DISPLAY_NAME isoview)
set(CPACK_PACKAGE_EXECUTABLES isoview isoview)
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\isoview.exe")
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/app/isoview.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/app/isoview.ico)
# CPack's uninstaller keeps the publisher's registry key that its installer made: gone once
# empty. (Run before CPack's own removals, which then find the program's key gone.) CPack writes
# the text into its configuration unescaped, as the string of a set(): escaped here.
string(CONFIGURE [=[
  DeleteRegKey SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"
  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\"]=]
       CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS @ONLY)
# A 64-bit installer: NSIS's default 32-bit one cannot run where Windows has no 32-bit layer.
# CPack splits the arguments it adds at every space, so the directive comes from a wrapper.
file(CONFIGURE OUTPUT makensis-amd64 CONTENT
     "#!/bin/sh\nexec makensis '-XTarget amd64-unicode' \"$@\"\n")
file(CHMOD ${PROJECT_BINARY_DIR}/makensis-amd64
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
set(CPACK_NSIS_EXECUTABLE ${PROJECT_BINARY_DIR}/makensis-amd64)

include(CPack)
