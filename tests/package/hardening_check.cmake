# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCONFIG=... -DWORK_DIR=... -DCXX=... -P hardening_check.cmake
# Installs BUILD_DIR into a scratch prefix and runs Debian's hardening-check on the installed
# viewer: every line says yes, but a line the tool cannot decide on this binary or with this
# toolchain, which is named with its reason. hardening-check judges the binary as a whole; each
# of the viewer's units is checked on its own too, from the flags its compiler recorded in the
# debug information and, for the one macro, from the build's compile commands.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE viewer ${prefix}/isoview)
list(LENGTH viewer count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the install holds ${count} files named isoview: '${viewer}'")
endif()

# Each of the viewer's own units, as its compiler recorded its options: optimised, with each
# hardening option the compiler has for this target, and _FORTIFY_SOURCE in its compile command.
include(${CMAKE_CURRENT_LIST_DIR}/unit_flags.cmake)
read_units(${viewer} ${SOURCE_DIR} ${BUILD_DIR} units readelf --debug-dump=info)
check_unit_options("${units}" ${CXX} ${WORK_DIR}
  -O2 "-O[0-9a-z]*" "-O[1-3sgz]?"
  -fstack-protector-strong "-f(no-)?stack-protector(-[a-z]+)?" "-fstack-protector-(strong|all)"
  -fstack-clash-protection "-f(no-)?stack-clash-protection" "-fstack-clash-protection"
  -fcf-protection "-f(no-)?cf-protection(=[a-z]+)?" "-fcf-protection(=full)?")
check_unit_fortify("${units}" ${BUILD_DIR})

# The C runtime's own start files decide whether any program here can carry the IBT and SHSTK
# marks: the linker keeps them only when every object has them. A program of nothing shows it.
function(runtime_without_cet variable)
  execute_process(COMMAND ${CXX} -fcf-protection -Wl,-z,cet-report=warning ${WORK_DIR}/probe.cpp
                          -o ${WORK_DIR}/probe
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
  string(REGEX MATCHALL "[^ /\n]+: warning: missing IBT and SHSTK" objects "${warnings}")
  string(REGEX REPLACE ": warning: missing IBT and SHSTK" "" objects "${objects}")
  string(REPLACE ";" ", " objects "${objects}")
  if(NOT status EQUAL 0)
    set(${variable} "${CXX} has no -fcf-protection for this target" PARENT_SCOPE)
  elseif(NOT objects STREQUAL "")
    set(${variable}
        "the C runtime's ${objects} carry no IBT and SHSTK marks, so no program linked here has them"
        PARENT_SCOPE)
  endif()
endfunction()

find_program(hardening_check hardening-check REQUIRED)
execute_process(COMMAND ${hardening_check} --verbose ${viewer} OUTPUT_VARIABLE report
                ERROR_VARIABLE errors)
message(STATUS "${report}${errors}")
string(REGEX MATCHALL "\n[ ][^\n]+" lines "${report}")
string(REGEX MATCHALL "\n\tunprotected: [^\n]+" unprotected "${report}")
string(REGEX REPLACE "\n\tunprotected: " "" unprotected "${unprotected}")
execute_process(COMMAND readelf --file-header ${viewer} OUTPUT_VARIABLE header
                COMMAND_ERROR_IS_FATAL ANY)

set(expected "Position Independent Executable" "Stack protected" "Fortify Source functions"
             "Read-only relocations" "Immediate binding" "Stack clash protection"
             "Control flow integrity")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\n ([^:]+): (.*)$")
    message(FATAL_ERROR "hardening-check wrote a line of no known form: '${line}'")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(answer "${CMAKE_MATCH_2}")
  list(REMOVE_ITEM expected "${name}")
  if(answer MATCHES "^yes")
    continue()
  endif()
  set(reason "")
  if(name STREQUAL "Stack clash protection"
     AND answer STREQUAL "unknown, no -fstack-clash-protection instructions found")
    set(reason "no function of the viewer has a frame larger than a page, where the probes go")
  elseif(name STREQUAL "Control flow integrity" AND answer STREQUAL "no, not found!")
    runtime_without_cet(reason)
  elseif(name STREQUAL "Fortify Source functions"
         AND answer STREQUAL "no, only unprotected functions found!")
    # Fortifying checks a call only where the compiler knows the destination's size; the
    # viewer's copies and fills go to storage sized at run time (std::vector's). The Wayland
    # backend's poll (two fds in an array of two) and read (one 8-byte counter) have sizes the
    # compiler proves within their buffers, and such calls stay plain.
    list(REMOVE_ITEM unprotected memcpy memmove memset poll read)
    if(unprotected STREQUAL "")
      string(CONCAT reason "the viewer calls only memcpy, memmove and memset of the checked "
                    "functions, on storage whose size the compiler does not know, and poll "
                    "and read with sizes it proves safe, where they stay unchecked")
    endif()
  elseif(name STREQUAL "Branch Protection" AND NOT header MATCHES "Machine: +AArch64")
    set(reason "it looks for AArch64's BTI and PAC marks, and the viewer is not an AArch64 program")
  endif()
  if(reason STREQUAL "")
    message(FATAL_ERROR "hardening-check: ${name}: ${answer}")
  endif()
  message(STATUS "${name}: cannot be decided by hardening-check (${answer}): ${reason}")
endforeach()
if(NOT expected STREQUAL "")
  message(FATAL_ERROR "hardening-check reported no line for: ${expected}")
endif()
