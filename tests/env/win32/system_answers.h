// What the system itself answers, asked straight from the Win32 calls, for
// the real-sources test to compare the device values with. Kept apart from
// the module's headers: the module's COM vocabulary and <windows.h> do not
// meet in one file.
#ifndef TALLYHAWK_TESTS_ENV_WIN32_SYSTEM_ANSWERS_H
#define TALLYHAWK_TESTS_ENV_WIN32_SYSTEM_ANSWERS_H

#include <string>

namespace env_test {

// "major.minor.build" from RtlGetVersion; "" when it cannot be asked.
std::string SystemOsVersion();
// "width * height" of the primary screen from GetSystemMetrics.
std::string SystemResolution();
// LOGPIXELSY of the screen's device context.
int SystemDpiY();

}  // namespace env_test

#endif
