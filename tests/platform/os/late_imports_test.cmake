# Fails when the program file imports a function that only newer Windows systems export: such an
# import keeps the program from loading at all there. Run with -DOBJDUMP=… -DPROGRAM=… -DFUNCTIONS=a,b
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE imports RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${PROGRAM} failed: ${status}")
endif()
# The import table must be there to read, else every name would be missing for the wrong reason.
if(NOT imports MATCHES "DLL Name: (KERNEL32|kernel32)\\.dll")
  message(FATAL_ERROR "no kernel32 imports listed for ${PROGRAM}")
endif()
string(REPLACE "," ";" functions "${FUNCTIONS}")
foreach(function IN LISTS functions)
  if(imports MATCHES "[ \t]${function}\n")
    message(SEND_ERROR "${PROGRAM} imports ${function}; it must be looked up at run time")
  endif()
endforeach()
