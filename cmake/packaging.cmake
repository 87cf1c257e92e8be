# The Windows release with CPack, made from what `cmake --install` puts in place, stripped:
#   cpack --config build/windows/CPackConfig.cmake  -> isoview-<version>-win64.zip
# The Debian packages are debian/'s, built with dpkg-buildpackage.
set(CPACK_PACKAGE_NAME isoview)
set(CPACK_PACKAGE_VENDOR "the isoview authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The zip written again in an order and with modes of its own, and SHA256SUMS beside it.
find_program(ISOVIEW_BSDTAR bsdtar REQUIRED)
set(CPACK_ISOVIEW_BSDTAR ${ISOVIEW_BSDTAR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/release_files.cmake)

# The zip holds the exe, which is static and needs no DLLs, with README.txt and LICENSE.txt.
set(CPACK_GENERATOR ZIP)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};isoview;viewer;/")

include(CPack)
