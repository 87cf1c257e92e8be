# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCONFIG=... -DVERSION=... -DWORK_DIR=... -DOBJDUMP=...
#       -DWINE_RUN=... -DRESOURCES_TEST=... -DEXE=... -DLINK_EPOCH=... -P zip_check.cmake
# Makes the Windows zip of BUILD_DIR with cpack, with SHA256SUMS beside it, and unpacks it: it
# holds the viewer's exe, stripped of debug information and symbols, with its resources, and
# README.txt and LICENSE.txt, both with Windows line ends; run under Wine without a display, the
# exe says why on stderr and ends with status 1. Made with a SOURCE_DATE_EPOCH, the zip has that
# time for every file and in the exe's header; the exe that BUILD_DIR linked, EXE, has
# LINK_EPOCH there (SOURCE_DATE_EPOCH when BUILD_DIR was configured; 0, no time, without it).
cmake_minimum_required(VERSION 3.20)
set(package_epoch 1798156800)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${package_epoch}
                        cpack -G ZIP -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip ${WORK_DIR}/isoview-${VERSION}-win64.zip)
if(NOT EXISTS ${zip})
  file(GLOB made ${WORK_DIR}/*.zip)
  message(FATAL_ERROR "cpack made '${made}', not ${zip}")
endif()
# Beside it SHA256SUMS, which names it with its hash, as sha256sum writes them.
file(SHA256 ${zip} hash)
file(READ ${WORK_DIR}/SHA256SUMS sums)
if(NOT sums STREQUAL "${hash}  isoview-${VERSION}-win64.zip\n")
  message(FATAL_ERROR "SHA256SUMS beside the zip (${hash}) holds:\n${sums}")
endif()
# Its entries, as every build should write them: the files alone, in sorted order, owned by 0,
# the exe 0755 and the rest 0644.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tvf ${zip} OUTPUT_VARIABLE entries
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE " +[0-9]+ +[0-9]+ [A-Za-z]+ +[0-9:]+ " " " entries "${entries}")
set(top isoview-${VERSION}-win64)
set(expected "-rw-r--r--  0 0      0 ${top}/LICENSE.txt\n-rw-r--r--  0 0      0 ${top}/README.txt\n"
             "-rwxr-xr-x  0 0      0 ${top}/bin/isoview.exe\n")
string(CONCAT expected ${expected})
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the zip's entries are, with their modes and owners:\n${entries}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${WORK_DIR}/unpacked)
file(GLOB_RECURSE files RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
set(expected ${top}/LICENSE.txt ${top}/README.txt ${top}/bin/isoview.exe)
list(SORT files)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds '${files}', not '${expected}'")
endif()
set(top ${WORK_DIR}/unpacked/${top})
set(exe ${top}/bin/isoview.exe)

# Hex digits two by two, each byte followed by a space, so that matches fall on whole bytes.
function(read_bytes file variable)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  set(${variable} "${bytes}" PARENT_SCOPE)
endfunction()

# LICENSE.txt is the tree's LICENSE, line for line with CR LF ends.
read_bytes(${top}/LICENSE.txt licence)
read_bytes(${SOURCE_DIR}/LICENSE expected)
string(REPLACE "0a " "0d 0a " expected "${expected}")
if(NOT licence STREQUAL expected)
  message(FATAL_ERROR "LICENSE.txt is not LICENSE with CR LF line ends")
endif()
# README.txt names the program's version, every key that turns the view, the licence file, the
# silent install and uninstall and the console window, and ends its lines with CR LF alone.
read_bytes(${top}/README.txt bytes)
string(REGEX MATCHALL "(0d )?0a " ends "${bytes}")
list(REMOVE_DUPLICATES ends)
if(NOT ends STREQUAL "0d 0a ")
  message(FATAL_ERROR "README.txt does not end every line with CR LF")
endif()
file(READ ${top}/README.txt readme)
foreach(word "version ${VERSION}" Up Down Left Right Home End "LICENSE.txt"
             "isoview-${VERSION}-win64.exe /S" "Uninstall.exe\" /S" "console program")
  string(FIND "${readme}" "${word}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.txt does not name '${word}':\n${readme}")
  endif()
endforeach()

# The time stamp in the COFF header of the PE file exe: the little-endian 32-bit TimeDateStamp, 8
# bytes into the PE header, whose offset is at 0x3c.
function(pe_time_stamp exe variable)
  set(offset 60)
  foreach(field pe_header stamp)
    file(READ ${exe} hex OFFSET ${offset} LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" hex "${hex}")
    math(EXPR value "0x${hex}")
    math(EXPR offset "${value} + 8")
  endforeach()
  set(${variable} ${value} PARENT_SCOPE)
endfunction()
foreach(pair "${exe}|${package_epoch}" "${EXE}|${LINK_EPOCH}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 epoch)
  pe_time_stamp(${file} stamp)
  if(NOT stamp EQUAL epoch)
    message(FATAL_ERROR "${file} has the time stamp ${stamp}, not ${epoch}")
  endif()
endforeach()
foreach(file IN LISTS files)
  file(TIMESTAMP ${WORK_DIR}/unpacked/${file} time "%s" UTC)
  if(NOT time EQUAL package_epoch)
    message(FATAL_ERROR "the zip's ${file} has the time ${time}, not ${package_epoch}")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} --section-headers --syms ${exe} OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
if(headers MATCHES "\\.debug_")
  message(FATAL_ERROR "the zip's exe carries debug information:\n${headers}")
endif()
if(NOT headers MATCHES "no symbols")
  message(FATAL_ERROR "the zip's exe carries symbols")
endif()

# The resources read back by their test, from the packed exe.
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINE_RUN_NO_DISPLAY=1 ISOVIEW_VIEWER_EXE=${exe}
                        ${WINE_RUN} ${RESOURCES_TEST}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the resources test failed on the zip's exe:\n${output}")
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
