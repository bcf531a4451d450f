# Installs the Windows module into a scratch prefix and builds the vtable
# host against that install alone (its include folder and the system's
# headers and libraries), then runs it on the installed DLL under the
# emulator: the installed com.h is the platform's vocabulary. The host is
# built the way many Windows programs are, lean and with UNICODE on.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB module ${prefix}/bin/*.dll)
if(NOT module)
  message(FATAL_ERROR "no DLL in ${prefix}/bin")
endif()
run(${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Werror -DWIN32_LEAN_AND_MEAN -DUNICODE -D_UNICODE
    -I${prefix}/include -I${HOST_DIR}
    ${HOST_DIR}/main.cc ${HOST_DIR}/win32/module_entries.cc -static-libgcc -static-libstdc++ -static
    -loleaut32 -luuid -lshell32 -o ${WORK_DIR}/abi_host.exe)
run(${EMULATOR} ${WORK_DIR}/abi_host.exe ${module})
