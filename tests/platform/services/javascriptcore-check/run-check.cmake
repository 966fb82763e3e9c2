# cmake -DVIMMERA_SOURCE=… -DWORK=… -DCOMPILER=… -P run-check.cmake
# The configuration check stops on a library lacking one of the time-limit entries, and passes on
# the installed one.
set(_here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${COMPILER} -shared -fPIC -o ${WORK}/libjscstub.so ${_here}/stub.c
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the stand-in library did not build")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${_here} -B ${WORK}/stub -DVIMMERA_SOURCE=${VIMMERA_SOURCE}
                        -DSTUB_LIBRARY=${WORK}/libjscstub.so
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(_rc EQUAL 0)
  message(FATAL_ERROR "configuring against the stand-in library succeeded:\n${_out}")
endif()
string(REPLACE "\n" " " _flat "${_err}")
string(REGEX REPLACE " +" " " _flat "${_flat}")
if(NOT _flat MATCHES "JavaScriptCore stub 0.1 does not export JSContextGroupClearExecutionTimeLimit")
  message(FATAL_ERROR "the configuration did not name the missing entry:\n${_err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${_here} -B ${WORK}/real -DVIMMERA_SOURCE=${VIMMERA_SOURCE}
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "configuring against the installed library failed:\n${_err}")
endif()
