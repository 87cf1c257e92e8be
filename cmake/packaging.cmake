# Release packages with CPack, made from what `cmake --install` puts in place, stripped:
#   native build:  cpack --config build/native/CPackConfig.cmake   -> isoview_<version>_<arch>.deb
#   Windows build: cpack --config build/windows/CPackConfig.cmake  -> isoview-<version>-win64.zip
set(CPACK_PACKAGE_NAME isoview)
set(CPACK_PACKAGE_VENDOR "isoview")
set(CPACK_PACKAGE_CONTACT "isoview developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION} and its isosurface library")
set(CPACK_PACKAGE_DESCRIPTION
    "An OpenGL viewer of an isosurface, lit in software, with the library that extracts, meshes and lights it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  # The zip holds the exe alone: it is static and needs no DLLs.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};isoview;viewer;/")
else()
  # One package: the viewer, the libraries, their headers and the CMake package. The viewer's
  # shared libraries name their packages through dpkg-shlibdeps; the CMake package looks for
  # OpenGL (find_dependency), which libgl-dev provides.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl-dev")
endif()

include(CPack)
