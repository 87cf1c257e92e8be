# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P libdir_check.cmake
# Where the libraries and the CMake package land when a distribution configures isoview as it
# configures any CMake project and installs it with DESTDIR (`DESTDIR=d cmake --install b
# --prefix /usr`): for each way of naming the library folder, configured from nothing, the
# libraries and the CMake package are in that folder under DESTDIR/usr, the headers in
# DESTDIR/usr/include/isoview, and nothing else is installed anywhere.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND dpkg-architecture --query DEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# Each case: a name, the configure argument ("-" for none), the library folder under DESTDIR.
set(cases
  "default|-|usr/lib/${multiarch}"
  # What debhelper passes: relative, without a type.
  "untyped|-DCMAKE_INSTALL_LIBDIR=lib/${multiarch}|usr/lib/${multiarch}"
  "typed|-DCMAKE_INSTALL_LIBDIR:PATH=lib64|usr/lib64")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 argument)
  list(GET case 2 libdir)
  if(argument STREQUAL "-")
    set(argument "")
  endif()
  set(build ${WORK_DIR}/${name}/build)
  set(destdir ${WORK_DIR}/${name}/destdir)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_TESTING=OFF ${argument}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                          --target isoview_iso isoview_draw isoview_geometry
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir}
                          ${CMAKE_COMMAND} --install ${build} --prefix /usr --component development
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE installed RELATIVE ${destdir} ${destdir}/*)
  set(misplaced "")
  foreach(file IN LISTS installed)
    if(NOT file MATCHES "^usr/include/isoview/[a-z]+/[a-z_]+\\.h$"
       AND NOT file MATCHES "^${libdir}/(libisoview_[a-z]+\\.a|cmake/isoview/[A-Za-z-]+\\.cmake)$")
      list(APPEND misplaced ${file})
    endif()
  endforeach()
  foreach(file libisoview_iso.a libisoview_draw.a libisoview_geometry.a
               cmake/isoview/isoviewConfig.cmake cmake/isoview/isoviewTargets.cmake)
    if(NOT EXISTS ${destdir}/${libdir}/${file})
      list(APPEND misplaced "(missing) ${libdir}/${file}")
    endif()
  endforeach()
  if(misplaced)
    list(JOIN misplaced "\n  " misplaced)
    message(FATAL_ERROR "configured with '${argument}', the install under DESTDIR has, where "
                        "${libdir} was due:\n  ${misplaced}")
  endif()
endforeach()
