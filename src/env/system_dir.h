// The system directory, asked once and kept, ending in the path separator.
#ifndef TALLYHAWK_ENV_SYSTEM_DIR_H
#define TALLYHAWK_ENV_SYSTEM_DIR_H

#include <string>

namespace env {

// Worker thread only. Empty answers are asked again at the next call.
std::u16string GetSystemDir();

}  // namespace env

#endif
