# The platform backend: one folder under src/platform/ per operating system
# family, chosen from the system the build targets. The folder's *.cc go
# into th_platform, its testing/*.cc into th_platform_testing, and tests of
# it sit in tests/<layer>/<backend>/. Its backend.cmake defines:
#   TALLYHAWK_PLATFORM_LIBS             what the platform layer links
#   tallyhawk_platform_library(target)  what every program linking th_platform needs
#   tallyhawk_platform_module(target)   how the shared module is linked (its exports)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(default_backend win32)
else()
  set(default_backend posix)
endif()
set(TALLYHAWK_PLATFORM_BACKEND ${default_backend} CACHE STRING
    "Folder under src/platform/ that implements the platform interfaces")
set(TALLYHAWK_PLATFORM_DIR ${PROJECT_SOURCE_DIR}/src/platform/${TALLYHAWK_PLATFORM_BACKEND})
if(NOT EXISTS ${TALLYHAWK_PLATFORM_DIR}/backend.cmake)
  message(FATAL_ERROR "no platform backend in ${TALLYHAWK_PLATFORM_DIR} (backend.cmake is missing)")
endif()
# The public headers: include/tallyhawk/ is every platform's, and
# include/<backend>/tallyhawk/ holds the one that differs (com.h, the COM
# vocabulary). A target that sees the public headers sees both folders.
set(TALLYHAWK_PLATFORM_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/include/${TALLYHAWK_PLATFORM_BACKEND})
if(NOT EXISTS ${TALLYHAWK_PLATFORM_INCLUDE_DIR}/tallyhawk/com.h)
  message(FATAL_ERROR "no COM vocabulary in ${TALLYHAWK_PLATFORM_INCLUDE_DIR}/tallyhawk/com.h")
endif()
set(TALLYHAWK_PUBLIC_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/include ${TALLYHAWK_PLATFORM_INCLUDE_DIR})
