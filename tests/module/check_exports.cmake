# Checks that the module exports exactly its C entry points: no C++ symbol
# and nothing else leaks out of the shared library.
execute_process(COMMAND nm -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    set(symbol "${CMAKE_MATCH_1}")
    # The version-script node and symbols the sanitizer runtimes add.
    if(NOT symbol MATCHES "^(__asan|__ubsan|__tsan|__sanitizer|__lsan|_init$|_fini$)")
      list(APPEND exported "${symbol}")
    endif()
  endif()
endforeach()
list(SORT exported)
set(expected Ko_GetReportWindowMgr Ko_GetTallyhawk Ko_NextTimerDelay Ko_RunDueTimers Ko_TimerFd
             SysAllocString SysAllocStringLen SysFreeString SysStringLen)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "unexpected exports:\n  got: ${exported}\n  expected: ${expected}")
endif()
