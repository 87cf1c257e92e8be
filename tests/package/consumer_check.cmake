# cmake [-DBUILD_DIR=... | -DPREFIX=...] -DCONFIG=... -DWORK_DIR=... -DSOURCE_DIR=...
#       -DGENERATOR=... -DCXX=... -P consumer_check.cmake
# Configures and builds the consumer project SOURCE_DIR and runs its program: against the
# installed package in PREFIX, or BUILD_DIR installed into a scratch prefix first, or, given
# neither, as the project has it (a subdirectory). Any failing step fails the test.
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
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --config ${CONFIG}
                        --target consumer
                COMMAND_ERROR_IS_FATAL ANY)
find_program(consumer NAMES consumer PATHS ${WORK_DIR}/build ${WORK_DIR}/build/${CONFIG}
             NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${consumer} OUTPUT_VARIABLE output COMMAND_ERROR_IS_FATAL ANY)
# The sphere cuts 200 cells into 3264 triangles; the first vertex is sample (4, 4, 1), on it.
if(NOT output STREQUAL "200 3264 0 0 -0.75\n")
  message(FATAL_ERROR "consumer printed '${output}'")
endif()
