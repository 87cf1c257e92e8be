# cmake -DEXE=... -DOBJDUMP=... -DNM=... -DCXX=... -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=...
#       -P pe_hardening_check.cmake
# The Windows exe's hardening, as far as mingw-w64 goes:
#   - its DLL characteristics: loaded at a random base (DYNAMIC_BASE) anywhere in the 64-bit
#     space (HIGH_ENTROPY_VA), its data not executable (NX_COMPAT);
#   - each of its own units optimised, with the stack protector, as its compiler recorded, and
#     with _FORTIFY_SOURCE in its compile command; the protector's runtime linked in;
#   - the fortified functions: the units' checked calls are linked in, and their plain calls of
#     a function that has a checked form are those whose destination's size the compiler cannot
#     know, as on Linux (memcpy, memmove and memset into storage sized at run time), while a
#     probe shows the same flags checking a call whose size the compiler knows.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${OBJDUMP} --private-headers ${EXE} OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "\nDllCharacteristics[^\n]*\n((\t[^\n]*\n)*)")
  message(FATAL_ERROR "objdump shows no DllCharacteristics for ${EXE}:\n${headers}")
endif()
set(characteristics "${CMAKE_MATCH_1}")
message(STATUS "DllCharacteristics of ${EXE}:\n${characteristics}")
foreach(flag DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT)
  if(NOT characteristics MATCHES "\t${flag}\n")
    message(FATAL_ERROR "the exe lacks ${flag}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/unit_flags.cmake)
read_units(${EXE} ${SOURCE_DIR} ${BUILD_DIR} units ${OBJDUMP} --dwarf=info)
check_unit_options("${units}" ${CXX} ${WORK_DIR}
  -O2 "-O[0-9a-z]*" "-O[1-3sgz]?"
  -fstack-protector-strong "-f(no-)?stack-protector(-[a-z]+)?" "-fstack-protector-(strong|all)")
check_unit_fortify("${units}" ${BUILD_DIR})

# The symbols a file defines (D) or needs (U), one per line.
function(symbols file kind variable)
  if(kind STREQUAL "U")
    set(option --undefined-only)
  else()
    set(option --defined-only)
  endif()
  # nm says on stderr which members of a library define nothing.
  execute_process(COMMAND ${NM} ${option} --format=posix ${file} OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not list the symbols of ${file}:\n${errors}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ \n]+ " names "${listing}")
  string(REGEX REPLACE "(^|\n)([^ \n]+) " "\\2" names "${names}")
  list(REMOVE_DUPLICATES names)
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

symbols(${EXE} D defined)
foreach(name __stack_chk_fail __stack_chk_guard)
  if(NOT name IN_LIST defined)
    message(FATAL_ERROR "the exe does not link the stack protector's ${name}")
  endif()
endforeach()

# The functions that have checked forms: those whose __NAME_chk the protector's library defines.
execute_process(COMMAND ${CXX} -print-file-name=libssp.a OUTPUT_VARIABLE libssp
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
symbols(${libssp} D checked)
list(FILTER checked INCLUDE REGEX "^__.+_chk$")
list(REMOVE_ITEM checked __stack_chk)
list(TRANSFORM checked REPLACE "^__(.+)_chk$" "\\1" OUTPUT_VARIABLE plain)
if(NOT "memcpy" IN_LIST plain)
  message(FATAL_ERROR "${libssp} has no checked memcpy: '${checked}'")
endif()

# What each unit's object file needs: checked calls, and plain calls of those functions. The
# object is the -o of the unit's compile command.
file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON entries LENGTH "${commands}")
math(EXPR last "${entries} - 1")
set(needed_checks "")
set(needed_plain "")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(NOT file IN_LIST units)
    continue()
  endif()
  string(JSON command GET "${commands}" ${i} command)
  string(JSON directory GET "${commands}" ${i} directory)
  if(NOT command MATCHES " -o ([^ ]+)")
    message(FATAL_ERROR "no object file in the compile command of ${file}: ${command}")
  endif()
  get_filename_component(object "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR "${directory}")
  symbols(${object} U needs)
  foreach(name IN LISTS needs)
    if(name STREQUAL "__chk_fail" OR name MATCHES "^__.+_chk$")
      list(APPEND needed_checks ${name})
    elseif(name IN_LIST plain)
      list(APPEND needed_plain ${name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES needed_checks)
list(REMOVE_DUPLICATES needed_plain)
foreach(name IN LISTS needed_checks)
  if(NOT name IN_LIST defined)
    message(FATAL_ERROR "the exe's units call ${name}, which the exe does not link")
  endif()
endforeach()
message(STATUS "unchecked calls of the exe's units: '${needed_plain}'")
list(REMOVE_ITEM needed_plain memcpy memmove memset)
if(NOT needed_plain STREQUAL "")
  message(FATAL_ERROR "the exe's units call unchecked forms of ${needed_plain}")
endif()
message(STATUS "checked calls of the exe's units: '${needed_checks}'")

# The same flags check a copy into a buffer of a size the compiler knows.
file(WRITE ${WORK_DIR}/fortify.cpp
  "#include <cstring>\nchar buffer[8];\nvoid copy(const char* from, std::size_t n) { std::memcpy(buffer, from, n); }\n")
execute_process(COMMAND ${CXX} -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -c
                        ${WORK_DIR}/fortify.cpp -o ${WORK_DIR}/fortify.o
                COMMAND_ERROR_IS_FATAL ANY)
symbols(${WORK_DIR}/fortify.o U probe)
if(NOT "__memcpy_chk" IN_LIST probe)
  message(FATAL_ERROR "${CXX} with _FORTIFY_SOURCE=2 leaves a copy of known size unchecked: '${probe}'")
endif()
