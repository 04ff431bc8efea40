# The shared libraries the program loads at start (the dynamic loader's list,
# without running the program) hold neither the PDF renderer nor libcrypto:
# those load on their first use.
#   cmake -DPROGRAM=<tovik> -P start_libraries_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 "${PROGRAM}"
                OUTPUT_VARIABLE loaded RESULT_VARIABLE failed)
if(failed OR NOT loaded MATCHES "libQt6Gui")
  message(FATAL_ERROR "no list of the libraries loaded at start:\n${loaded}")
endif()
foreach(late libpoppler libcrypto)
  if(loaded MATCHES "${late}")
    message(SEND_ERROR "${late} is loaded at start")
  endif()
endforeach()
