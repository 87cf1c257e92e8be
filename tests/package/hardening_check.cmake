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

# The viewer's compilation units: each one's source and the flags its compiler recorded.
execute_process(COMMAND readelf --debug-dump=info --dwarf-depth=1 ${viewer}
                OUTPUT_VARIABLE dwarf COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ";" "," dwarf "${dwarf}")
string(REPLACE "Compilation Unit @" ";" dwarf "${dwarf}")
set(units "")
foreach(unit IN LISTS dwarf)
  if(unit MATCHES "DW_AT_producer[^\n]*\\): ([^\n]*)")
    set(producer "${CMAKE_MATCH_1}")
    string(REGEX MATCH "DW_AT_name[^\n]*\\): ([^\n]*)" name "${unit}")
    set(name "${CMAKE_MATCH_1}")
    # The build records the source and build folders as "." (-ffile-prefix-map): a source
    # is in the first, a generated one in the second.
    if(name MATCHES "^\\./(.*)")
      set(name ${SOURCE_DIR}/${CMAKE_MATCH_1})
      if(NOT EXISTS ${name})
        set(name ${BUILD_DIR}/${CMAKE_MATCH_1})
      endif()
    endif()
    list(APPEND units ${name})
    string(MD5 key "${name}")
    set(producer_${key} "${producer}")
  endif()
endforeach()
if(units STREQUAL "")
  message(FATAL_ERROR "the installed viewer has no debug information to read its flags from")
endif()

# in_force(TEXT FAMILY WANTED WHAT): of the options in the command line TEXT that match the regex
# FAMILY, the last one, which is in force, matches WANTED; else the test fails, naming WHAT.
function(in_force text family wanted what)
  string(REPLACE " " "  " text " ${text} ")
  string(REGEX MATCHALL " (${family}) " options "${text}")
  list(POP_BACK options last)
  string(STRIP "${last}" last)
  if(NOT last MATCHES "^(${wanted})$")
    message(FATAL_ERROR "${what} was compiled without ${wanted} (in force: '${last}'):${text}")
  endif()
endfunction()

# Each unit's compiler options, as the compiler recorded them: optimised, and each hardening
# option the compiler has for this target. Each row: the option to ask the compiler for, the
# family of options it belongs to, the ones of that family that will do.
set(rows
  -O2 "-O[0-9a-z]*" "-O[1-3sgz]?"
  -fstack-protector-strong "-f(no-)?stack-protector(-[a-z]+)?" "-fstack-protector-(strong|all)"
  -fstack-clash-protection "-f(no-)?stack-clash-protection" "-fstack-clash-protection"
  -fcf-protection "-f(no-)?cf-protection(=[a-z]+)?" "-fcf-protection(=full)?")
file(WRITE ${WORK_DIR}/probe.cpp "int main() { return 0; }\n")
while(rows)
  list(POP_FRONT rows option family wanted)
  execute_process(COMMAND ${CXX} ${option} -c ${WORK_DIR}/probe.cpp -o ${WORK_DIR}/probe.o
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(STATUS "${CXX} has no ${option} for this target")
    continue()
  endif()
  foreach(unit IN LISTS units)
    string(MD5 key "${unit}")
    in_force("${producer_${key}}" "${family}" "${wanted}" ${unit})
  endforeach()
endwhile()

# The one macro, from the build's compile commands: _FORTIFY_SOURCE at 2 or more.
file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON entries LENGTH "${commands}")
math(EXPR last "${entries} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  string(MD5 key "${file}")
  list(APPEND command_${key} "${command}")
endforeach()
foreach(unit IN LISTS units)
  string(MD5 key "${unit}")
  if(NOT DEFINED command_${key})
    message(FATAL_ERROR "${unit} has no compile command in ${BUILD_DIR}")
  endif()
  foreach(command IN LISTS command_${key})
    in_force("${command}" "-[DU]_FORTIFY_SOURCE(=[0-9]*)?" "-D_FORTIFY_SOURCE=[2-9]" ${unit})
  endforeach()
endforeach()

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
