# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P reproducible_check.cmake
# The same sources built in two places give the same files: the tree is copied into two folders
# of different names and depths, each copy built with its debug information, one in a folder
# inside it and one in a folder elsewhere, and installed; every installed file must be the same,
# byte for byte.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
set(places "${WORK_DIR}/a/isoview|${WORK_DIR}/a/isoview/build"
           "${WORK_DIR}/second/place/src|${WORK_DIR}/elsewhere/out")
set(trees "")
foreach(place IN LISTS places)
  string(REPLACE "|" ";" place "${place}")
  list(GET place 0 source)
  list(GET place 1 build)
  copy_sources(${SOURCE_DIR} ${source})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                          -DBUILD_TESTING=OFF
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  list(LENGTH trees count)
  set(tree ${WORK_DIR}/installed-${count})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${tree}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND trees ${tree})
endforeach()

list(GET trees 0 first)
list(GET trees 1 second)
file(GLOB_RECURSE files RELATIVE ${first} ${first}/*)
file(GLOB_RECURSE others RELATIVE ${second} ${second}/*)
if(NOT files STREQUAL others OR files STREQUAL "")
  message(FATAL_ERROR "the two installs hold different files:\n${files}\n${others}")
endif()
set(differing "")
foreach(file IN LISTS files)
  file(SHA256 ${first}/${file} one)
  file(SHA256 ${second}/${file} two)
  if(NOT one STREQUAL two)
    list(APPEND differing ${file})
  endif()
endforeach()
if(differing)
  list(JOIN differing "\n  " differing)
  message(FATAL_ERROR "built in two places, these installed files differ:\n  ${differing}")
endif()
