// Whole-file reads and crash-safe whole-file replacement.
#ifndef TALLYHAWK_PLATFORM_POSIX_ATOMIC_FILE_H
#define TALLYHAWK_PLATFORM_POSIX_ATOMIC_FILE_H

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

enum class ReadStatus { Read, Missing, Failed };

// Reads the whole file into `content`. Missing: no file at `path` (content
// left empty). Failed: the file exists but could not be read.
ReadStatus ReadWholeFile(const std::string& path, std::string& content);

// Writes `content` to a temporary file in the folder of `path`, flushes it
// to disk and renames it over `path` (a symbolic link is written through).
// On failure the old file is untouched and the temporary file is removed.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace platform::posix

#endif
