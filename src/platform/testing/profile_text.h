// A settings file's text for tests that compare it: UTF-8 with "\n" line
// ends, whatever form the platform's profile wrote it in (UTF-8 on Linux;
// UTF-16LE behind its mark, or the ANSI code page, with "\r\n" on Windows).
#ifndef TALLYHAWK_PLATFORM_TESTING_PROFILE_TEXT_H
#define TALLYHAWK_PLATFORM_TESTING_PROFILE_TEXT_H

#include <filesystem>
#include <string>

namespace platform {

// "" when the file cannot be read.
std::string ProfileText(const std::filesystem::path& file);

}  // namespace platform

#endif
