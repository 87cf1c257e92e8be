# The flags each of a program's own compilation units was built with, for the hardening checks:
# included by hardening_check.cmake (the Linux viewer) and pe_hardening_check.cmake (the exe).

# read_units(PROGRAM SOURCE_DIR BUILD_DIR VARIABLE DUMP...): VARIABLE is set to the absolute
# sources of the units that PROGRAM's debug information records, as the command DUMP (readelf
# --debug-dump=info, or objdump --dwarf=info) prints it, and unit_producer_<md5 of the source> to
# the flags that its compiler recorded. Units of the toolchain's own start files, outside the
# source and build trees, are the toolchain's, not the program's, and are left out.
macro(read_units program source_dir build_dir variable)
  execute_process(COMMAND ${ARGN} --dwarf-depth=1 ${program}
                  OUTPUT_VARIABLE units_dwarf COMMAND_ERROR_IS_FATAL ANY)
  set(units_trees "${source_dir}/" "${build_dir}/")
  string(REPLACE ";" "," units_dwarf "${units_dwarf}")
  string(REPLACE "Compilation Unit @" ";" units_dwarf "${units_dwarf}")
  set(${variable} "")
  foreach(units_unit IN LISTS units_dwarf)
    # A string attribute is the text itself or, kept in a string section, "(indirect ...): text".
    if(units_unit MATCHES "DW_AT_producer *: (\\([^)]*\\): )?([^\n]*)")
      set(units_producer "${CMAKE_MATCH_2}")
      string(REGEX MATCH "DW_AT_name *: (\\([^)]*\\): )?([^\n]*)" units_name "${units_unit}")
      set(units_name "${CMAKE_MATCH_2}")
      string(REGEX MATCH "DW_AT_comp_dir *: (\\([^)]*\\): )?([^\n]*)" units_dir "${units_unit}")
      set(units_dir "${CMAKE_MATCH_2}")
      # The build records the source and build folders as "." (-ffile-prefix-map): a source is
      # in the first, a generated one in the second. A generator that compiles in each target's
      # folder records that folder as ./FOLDER, the source still from the top.
      if(units_dir MATCHES "^\\.(/|$)" AND units_name MATCHES "^\\./(.*)")
        set(units_name ${source_dir}/${CMAKE_MATCH_1})
        if(NOT EXISTS ${units_name})
          set(units_name ${build_dir}/${CMAKE_MATCH_1})
        endif()
      else()
        get_filename_component(units_name "${units_name}" ABSOLUTE BASE_DIR "${units_dir}")
      endif()
      set(units_own OFF)
      foreach(units_tree IN LISTS units_trees)
        string(FIND "${units_name}" "${units_tree}" units_at)
        if(units_at EQUAL 0)
          set(units_own ON)
        endif()
      endforeach()
      if(units_own)
        list(APPEND ${variable} ${units_name})
        string(MD5 units_key "${units_name}")
        set(unit_producer_${units_key} "${units_producer}")
      endif()
    endif()
  endforeach()
  if("${${variable}}" STREQUAL "")
    message(FATAL_ERROR "${program} has no debug information of its own units to read flags from")
  endif()
endmacro()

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

# check_unit_options(UNITS CXX WORK_DIR ROWS...): each unit's compiler options, as its compiler
# recorded them, have each option that CXX has for its target. Each row of three: the option to
# ask the compiler for, the family of options it belongs to, the ones of that family that will do.
function(check_unit_options units cxx work_dir)
  set(rows ${ARGN})
  file(WRITE ${work_dir}/probe.cpp "int main() { return 0; }\n")
  while(rows)
    list(POP_FRONT rows option family wanted)
    execute_process(COMMAND ${cxx} ${option} -c ${work_dir}/probe.cpp -o ${work_dir}/probe.o
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      message(STATUS "${cxx} has no ${option} for this target")
      continue()
    endif()
    foreach(unit IN LISTS units)
      string(MD5 key "${unit}")
      in_force("${unit_producer_${key}}" "${family}" "${wanted}" ${unit})
    endforeach()
  endwhile()
endfunction()

# check_unit_fortify(UNITS BUILD_DIR): the one macro, from the build's compile commands: every
# unit compiled with _FORTIFY_SOURCE at 2 or more.
function(check_unit_fortify units build_dir)
  file(READ ${build_dir}/compile_commands.json commands)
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
      message(FATAL_ERROR "${unit} has no compile command in ${build_dir}")
    endif()
    foreach(command IN LISTS command_${key})
      in_force("${command}" "-[DU]_FORTIFY_SOURCE(=[0-9]*)?" "-D_FORTIFY_SOURCE=[2-9]" ${unit})
    endforeach()
  endforeach()
endfunction()
