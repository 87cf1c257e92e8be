# cmake -DBUILD_DIR=... -DCONFIG=... -DWORK_DIR=... -DCXX=... -P hardening_check.cmake
# Installs BUILD_DIR into a scratch prefix and runs Debian's hardening-check on the installed
# viewer. Every line says yes, but for a line the tool cannot decide on this binary or with this
# toolchain: that one is named with its reason, and its flag is checked where the build recorded
# it, in the binary's debug information (each unit's compiler flags) or in the build's compile
# commands.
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

find_program(hardening_check hardening-check REQUIRED)
execute_process(COMMAND ${hardening_check} --verbose ${viewer} OUTPUT_VARIABLE report
                ERROR_VARIABLE errors)
message(STATUS "${report}${errors}")
string(REGEX MATCHALL "\n[ ][^\n]+" lines "${report}")
string(REGEX MATCHALL "\n\tunprotected: [^\n]+" unprotected "${report}")
string(REGEX REPLACE "\n\tunprotected: " "" unprotected "${unprotected}")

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
    string(REGEX MATCH "DW_AT_comp_dir[^\n]*\\): ([^\n]*)" dir "${unit}")
    get_filename_component(name "${name}" ABSOLUTE BASE_DIR "${CMAKE_MATCH_1}")
    list(APPEND units ${name})
    string(MD5 key "${name}")
    set(producer_${key} "${producer}")
  endif()
endforeach()
if(units STREQUAL "")
  message(FATAL_ERROR "the installed viewer has no debug information to read its flags from")
endif()

# require_in_every_unit(FLAG WHY): each unit's compiler was given FLAG, the line's flag.
function(require_in_every_unit flag why)
  foreach(unit IN LISTS units)
    string(MD5 key "${unit}")
    if(NOT " ${producer_${key}} " MATCHES " ${flag}[= ]")
      message(FATAL_ERROR "${why}, and ${unit} was compiled without ${flag}: ${producer_${key}}")
    endif()
  endforeach()
endfunction()

# The compile commands of the viewer's units: the one place a macro definition shows.
file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON entries LENGTH "${commands}")
math(EXPR last "${entries} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  string(MD5 key "${file}")
  list(APPEND command_${key} "${command}")
endforeach()

# The C runtime's own start files decide whether any program here can carry the IBT and SHSTK
# marks: the linker keeps them only when every object has them. A program of nothing shows it.
function(check_runtime_cet reason_variable)
  file(WRITE ${WORK_DIR}/probe.cpp "int main() { return 0; }\n")
  execute_process(COMMAND ${CXX} -fcf-protection -Wl,-z,cet-report=warning ${WORK_DIR}/probe.cpp
                          -o ${WORK_DIR}/probe
                  RESULT_VARIABLE status ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0)
    set(${reason_variable} "the compiler has no -fcf-protection for this target" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCHALL "[^ /\n]+: warning: missing IBT and SHSTK" objects "${warnings}")
  string(REGEX REPLACE ": warning: missing IBT and SHSTK" "" objects "${objects}")
  string(REPLACE ";" ", " objects "${objects}")
  if(objects STREQUAL "")
    set(${reason_variable} "" PARENT_SCOPE)
  else()
    set(${reason_variable}
        "the C runtime's ${objects} carry no IBT and SHSTK marks, so no program linked here has them"
        PARENT_SCOPE)
  endif()
endfunction()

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
    require_in_every_unit(-fstack-clash-protection "${reason}")
  elseif(name STREQUAL "Control flow integrity" AND answer STREQUAL "no, not found!")
    check_runtime_cet(reason)
    if(reason STREQUAL "")
      message(FATAL_ERROR "a program linked here carries IBT and SHSTK, the viewer does not")
    endif()
    require_in_every_unit(-fcf-protection "${reason}")
  elseif(name STREQUAL "Fortify Source functions"
         AND answer STREQUAL "no, only unprotected functions found!")
    # Fortifying checks a call only where the compiler knows the destination's size; the
    # viewer's copies and fills go to storage sized at run time (std::vector's).
    list(REMOVE_ITEM unprotected memcpy memmove memset)
    if(NOT unprotected STREQUAL "")
      message(FATAL_ERROR "the viewer calls unfortified ${unprotected}")
    endif()
    string(CONCAT reason "the viewer calls only memcpy, memmove and memset of the checked "
                  "functions, on storage whose size the compiler does not know, where they stay "
                  "unchecked")
    foreach(unit IN LISTS units)
      string(MD5 key "${unit}")
      if(NOT DEFINED command_${key})
        message(FATAL_ERROR "${reason}, and ${unit} has no compile command in ${BUILD_DIR}")
      endif()
      # The last definition on the command line is the one in force.
      foreach(command IN LISTS command_${key})
        string(REGEX MATCHALL "-[DU]_FORTIFY_SOURCE[=0-9]*" definitions "${command}")
        list(POP_BACK definitions fortify)
        if(NOT fortify MATCHES "^-D_FORTIFY_SOURCE=[2-9]$")
          message(FATAL_ERROR "${reason}, and ${unit} was compiled without -D_FORTIFY_SOURCE=2: "
                              "${command}")
        endif()
      endforeach()
    endforeach()
    require_in_every_unit(-O[1-3s] "${reason}, so fortifying needs optimised units")
  elseif(name STREQUAL "Branch Protection" AND NOT header MATCHES "Machine: +AArch64")
    set(reason "it is AArch64's BTI and PAC, and the viewer is built for no AArch64")
  else()
    message(FATAL_ERROR "hardening-check: ${name}: ${answer}")
  endif()
  message(STATUS "${name}: cannot be decided by hardening-check (${answer}): ${reason}")
endforeach()
if(NOT expected STREQUAL "")
  message(FATAL_ERROR "hardening-check reported no line for: ${expected}")
endif()
