# cmake [-DBUILD_DIR=... | -DPREFIX=...] -DCONFIG=... -DWORK_DIR=... -DSOURCE_DIR=...
#       -DGENERATOR=... -DCXX=... -P consumer_check.cmake
# Configures and builds the consumer project SOURCE_DIR and runs its program: against the
# installed package in PREFIX, or BUILD_DIR installed into a scratch prefix first, or, given
# neither, as the project has it (a subdirectory). The consumer, which only extracts, links no
# OpenGL; the drawer, which draws, does. Any failing step fails the test.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
if(DEFINED BUILD_DIR)
  set(PREFIX ${WORK_DIR}/prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --config ${CONFIG}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(package_path "")
if(DEFINED PREFIX)
  set(package_path -DCMAKE_PREFIX_PATH=${PREFIX})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG} ${package_path}
                COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED PREFIX)
  # The package found is the one under test, not one installed elsewhere on the machine.
  file(STRINGS ${WORK_DIR}/build/CMakeCache.txt found REGEX "^isoview_DIR:")
  file(REAL_PATH ${PREFIX} prefix_path)
  string(FIND "${found}" "=${prefix_path}/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the consumer found isoview elsewhere: ${found}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --config ${CONFIG} --verbose
                        --target consumer drawer
                OUTPUT_VARIABLE log COMMAND_ERROR_IS_FATAL ANY)
foreach(program consumer drawer)
  find_program(${program}_exe NAMES ${program} PATHS ${WORK_DIR}/build ${WORK_DIR}/build/${CONFIG}
               NO_DEFAULT_PATH REQUIRED)
endforeach()

# OpenGL out of reach, as on a machine without libgl-dev: the installed package still configures
# and builds the consumer, and leaves its draw component out.
if(DEFINED PREFIX)
  set(no_gl ${WORK_DIR}/no-opengl)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${no_gl} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG} ${package_path}
                          -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the package needs OpenGL for the consumer, which only extracts:\n${output}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${no_gl} --config ${CONFIG} --target consumer
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${no_gl} --config ${CONFIG} --target drawer
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "without OpenGL the package still offered its draw component")
  endif()
endif()

# OpenGL on a link line (GLVND's libOpenGL and libGLX, or libGL) and among the libraries that an
# executable needs at run time (readelf's NEEDED entries).
set(gl_library "(lib(OpenGL|GLX|GL)\\.so|-l(OpenGL|GLX|GL)( |$))")
foreach(program consumer drawer)
  string(REGEX MATCH "[^\n]* -o ${program}( [^\n]*)?(\n|$)" link "${log}")
  execute_process(COMMAND readelf --dynamic ${${program}_exe} OUTPUT_VARIABLE dynamic
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
  if(link STREQUAL "")
    message(FATAL_ERROR "the build printed no link line of ${program}:\n${log}")
  endif()
  set(links_gl OFF)
  if(link MATCHES "${gl_library}" OR needed MATCHES "${gl_library}")
    set(links_gl ON)
  endif()
  if(program STREQUAL "consumer" AND links_gl)
    message(FATAL_ERROR "the consumer, which only extracts, links OpenGL:\n${link}\n${needed}")
  elseif(program STREQUAL "drawer" AND NOT links_gl)
    message(FATAL_ERROR "the drawer links no OpenGL:\n${link}\n${needed}")
  endif()
endforeach()
execute_process(COMMAND ${consumer_exe} OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
# The sphere cuts 200 cells into 3264 triangles; the first vertex is sample (4, 4, 1), on it.
if(NOT output STREQUAL "200 3264 0 0 -0.75\n")
  message(FATAL_ERROR "consumer printed '${output}'")
endif()
