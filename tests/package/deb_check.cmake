# cmake -DBUILD_DIR=... -DCONFIG=... -DVERSION=... -DWORK_DIR=... -DSOURCE_DIR=... -DGENERATOR=...
#       -DCXX=... -P deb_check.cmake
# Makes the Debian package of BUILD_DIR with cpack, unpacks it into a scratch root, checks its
# control fields, runs the installed viewer without a display and builds the consumer against
# the installed CMake package.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND cpack -G DEB -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB deb ${WORK_DIR}/*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} .deb files: ${deb}")
endif()

function(field name variable)
  execute_process(COMMAND dpkg-deb --field ${deb} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
if(NOT package STREQUAL "isoview" OR NOT version STREQUAL VERSION)
  message(FATAL_ERROR "the package is '${package}' '${version}', not 'isoview' '${VERSION}'")
endif()

# Depends: every shared library the viewer needs comes from a package named there, and the
# CMake package's find_dependency(OpenGL) needs libgl-dev.
field(Depends depends)
string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ ]*[,|][ ]*" ";" names "${names}")
string(STRIP "${names}" names)
if(NOT "libgl-dev" IN_LIST names)
  message(FATAL_ERROR "Depends lacks libgl-dev: ${depends}")
endif()

set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${deb} ${root} COMMAND_ERROR_IS_FATAL ANY)
set(viewer ${root}/usr/bin/isoview)
if(NOT EXISTS ${viewer})
  message(FATAL_ERROR "the package has no usr/bin/isoview")
endif()

# The libraries the viewer names (NEEDED), where the loader finds them.
execute_process(COMMAND objdump --private-headers ${viewer} OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
execute_process(COMMAND ldd ${viewer} OUTPUT_VARIABLE loaded COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" loaded "${loaded}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "NEEDED +" "" soname "${entry}")
  set(library "")
  foreach(line IN LISTS loaded)
    if(line MATCHES "^[\t ]*([^ ]+) => ([^ ]+)" AND CMAKE_MATCH_1 STREQUAL soname)
      set(library ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(library STREQUAL "")
    message(FATAL_ERROR "the loader finds no ${soname}, which the viewer needs")
  endif()
  # With a merged /usr the loader's path and the one dpkg knows may differ in their /usr.
  file(REAL_PATH ${library} real)
  set(owner "")
  foreach(path ${library} ${real})
    string(REGEX REPLACE "^/usr/" "/" bare "${path}")
    foreach(candidate ${bare} /usr${bare})
      if(owner STREQUAL "")
        execute_process(COMMAND dpkg-query --search ${candidate} OUTPUT_VARIABLE search
                        RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0)
          string(REGEX REPLACE "[:,].*" "" owner "${search}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(owner STREQUAL "")
    message(FATAL_ERROR "no package owns ${library}, which the viewer needs")
  endif()
  if(NOT owner IN_LIST names)
    message(FATAL_ERROR "the viewer needs ${library} of ${owner}, which Depends lacks: ${depends}")
  endif()
endforeach()

# Without any X server the viewer says why on stderr and ends with status 1.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${viewer}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT output STREQUAL ""
   OR NOT errors STREQUAL "Error in initing Drovik :: Pellum window!\n")
  message(FATAL_ERROR "the installed viewer ended with '${status}', printed '${output}' and '${errors}'")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DPREFIX=${root}/usr -DCONFIG=${CONFIG}
                        -DWORK_DIR=${WORK_DIR}/consumer -DSOURCE_DIR=${SOURCE_DIR}
                        -DGENERATOR=${GENERATOR} -DCXX=${CXX}
                        -P ${CMAKE_CURRENT_LIST_DIR}/consumer_check.cmake
                COMMAND_ERROR_IS_FATAL ANY)
