# cmake -DEXE=... -DOBJDUMP=... -P pe_hardening_check.cmake
# The Windows exe's DLL characteristics: loaded at a random base (DYNAMIC_BASE) anywhere in the
# 64-bit space (HIGH_ENTROPY_VA), its data not executable (NX_COMPAT).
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
