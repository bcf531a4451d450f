# A test's output ends when its program ends, even while a process it left
# behind still holds the program's standard error, as Wine's own processes
# hold the error output of the program that starts a Wine session.
# Usage: cmake -DEMULATOR=<test emulator> -P check_output_ends.cmake
# The child outlives the limit by far: a run still tied to it fails.
execute_process(COMMAND ${EMULATOR} cmd.exe /c "start /b ping -n 90 127.0.0.1 >nul"
                TIMEOUT 30 RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "the run ended with '${result}' instead of when its program ended\n${out}${err}")
endif()
