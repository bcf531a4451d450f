# Cross build for 64-bit Windows with MinGW-w64 (POSIX thread model, so
# std::thread and std::mutex are available). CTest runs the test programs
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALLYHAWK_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TALLYHAWK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYHAWK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYHAWK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TALLYHAWK_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${TALLYHAWK_MINGW_TRIPLE}-gcc-ranlib-posix)

find_program(TALLYHAWK_WINE NAMES wine wine64 wine-stable REQUIRED)
# Through a wrapper, so that a test's output ends when its program does
# (scripts/wine-run.sh says why).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYHAWK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only system DLLs at run time: the compiler's runtime and winpthread are
# linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
