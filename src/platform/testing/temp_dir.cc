// Temporary directories for tests: the parts every backend shares. Making
// and removing them, and the environment, are the backend's (its
// testing/temp_dir.cc).
#include "platform/testing/temp_dir.h"

#include "platform/text.h"

namespace platform {

std::u16string TempDir::Path16() const { return Utf8ToUtf16(path_); }

std::string TempDir::Join(const std::string& name) const { return path_ + "/" + name; }

}  // namespace platform
