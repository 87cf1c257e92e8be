# Release packages with CPack, made from what `cmake --install` puts in place, stripped:
#   native build:  cpack --config build/native/CPackConfig.cmake
#                  -> isoview_<version>_<arch>.deb and libisoview-dev_<version>_<arch>.deb
#   Windows build: cpack --config build/windows/CPackConfig.cmake
#                  -> isoview-<version>-win64.zip and the installer isoview-<version>-win64.exe
set(CPACK_PACKAGE_NAME isoview)
set(CPACK_PACKAGE_VENDOR "${isoview_company}")
# Each component's description starts with its own summary line: no common one before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${ISOVIEW_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  # The zip holds the exe, which is static and needs no DLLs, with README.txt and LICENSE.txt;
  # the installer (NSIS) puts the same files under Program Files for every user, with a Start
  # menu shortcut and an entry in the system's list of installed programs, and an uninstaller.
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
  # empty. (Run before CPack's own removals, which then find the program's key gone.) CPack
  # writes the text into its configuration unescaped, as the string of a set(): escaped here.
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
else()
  # One package per install component: the viewer alone, whose shared libraries name their
  # packages through dpkg-shlibdeps, and the -dev package with what a consumer links.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL viewer development)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SOURCE isoview)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ISOVIEW_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ISOVIEW_HOMEPAGE}")

  set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME ${isoview_package_viewer})
  set(CPACK_DEBIAN_VIEWER_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_VIEWER_DESCRIPTION "interactive isosurface viewer
An OpenGL viewer of a hyperboloid of one sheet: the isosurface of a quadratic
field, extracted from a cubic grid, meshed into triangles and lit in software
by three lights. The arrow keys, Home and End turn the view and the lights.")

  # The static libraries need no shared library at run time; isoview::draw links OpenGL, which
  # the CMake package finds through libgl-dev's headers and libGL.so.
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${isoview_package_development})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libgl-dev")
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "isosurface library of isoview, development files
The static libraries, headers and CMake package of isoview's isosurface code:
a scalar grid, the extraction of the cells that an isosurface cuts, a triangle
mesh with flat normals, and light sources that colour it in software.
.
isoview::iso extracts, meshes and lights without OpenGL; isoview::draw adds
the mesh's drawing with OpenGL 1.1.")
endif()

include(CPack)
