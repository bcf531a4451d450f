// <windows.h> for the backend's files. Two of its function-name macros
// (CreateDirectory, GetSystemDirectory) would rename the facilities' own
// operations of the same names, so they go; every call here names the *W
// function itself.
#ifndef TALLYHAWK_PLATFORM_WIN32_WINDOWS_HEADERS_H
#define TALLYHAWK_PLATFORM_WIN32_WINDOWS_HEADERS_H

#include <windows.h>

#undef CreateDirectory
#undef GetSystemDirectory

#endif
