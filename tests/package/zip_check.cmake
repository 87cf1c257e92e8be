# cmake -DBUILD_DIR=... -DCONFIG=... -DVERSION=... -DWORK_DIR=... -DOBJDUMP=... -DWINE_RUN=...
#       -DVERSION_TEST=... -P zip_check.cmake
# Makes the Windows zip of BUILD_DIR with cpack and unpacks it: it holds the viewer's exe alone,
# stripped of debug information and symbols, with its version resource; run under Wine without
# a display, the exe says why on stderr and ends with status 1.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND cpack -G ZIP -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip ${WORK_DIR}/isoview-${VERSION}-win64.zip)
if(NOT EXISTS ${zip})
  file(GLOB made ${WORK_DIR}/*.zip)
  message(FATAL_ERROR "cpack made '${made}', not ${zip}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB_RECURSE files RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
set(exe isoview-${VERSION}-win64/bin/isoview.exe)
if(NOT files STREQUAL exe)
  message(FATAL_ERROR "the zip holds '${files}', not ${exe} alone")
endif()
set(exe ${WORK_DIR}/unpacked/${exe})

execute_process(COMMAND ${OBJDUMP} --section-headers --syms ${exe} OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
if(headers MATCHES "\\.debug_")
  message(FATAL_ERROR "the zip's exe carries debug information:\n${headers}")
endif()
if(NOT headers MATCHES "no symbols")
  message(FATAL_ERROR "the zip's exe carries symbols")
endif()

# The resource read back by the version test, from the packed exe.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINE_RUN_NO_DISPLAY=1 ISOVIEW_VIEWER_EXE=${exe}
                        ${WINE_RUN} ${VERSION_TEST}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the version test failed on the zip's exe:\n${output}")
endif()

# A Windows console program's text streams end lines with CR LF; execute_process's variables
# and a plain file(READ) would drop the CR, a hex read keeps it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINE_RUN_NO_DISPLAY=1 ${WINE_RUN} ${exe}
                RESULT_VARIABLE status OUTPUT_FILE ${WORK_DIR}/out ERROR_FILE ${WORK_DIR}/err)
file(READ ${WORK_DIR}/out output HEX)
file(READ ${WORK_DIR}/err errors HEX)
string(HEX "Error in initing Drovik :: Pellum window!\r\n" expected)
if(NOT status EQUAL 1 OR NOT output STREQUAL "" OR NOT errors STREQUAL expected)
  message(FATAL_ERROR "the zip's exe ended with '${status}', printed (in hex) '${output}' and "
                      "'${errors}'")
endif()
