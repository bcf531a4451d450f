// The rules of this platform's file paths: which characters separate the
// names of a path, which paths are absolute, and how a name is joined to a
// folder. Pure functions over UTF-16 text; the file system is never asked.
#ifndef TALLYHAWK_PLATFORM_PATH_RULES_H
#define TALLYHAWK_PLATFORM_PATH_RULES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::path {

// The separator this platform writes between names.
char16_t Separator();
// True for every character this platform reads as a separator.
bool IsSeparator(char16_t c);
// The length of the root an absolute path starts with (a lone separator, a
// drive and its separator, a share); 0 for a relative or empty path.
size_t RootLength(std::u16string_view path);
inline bool IsAbsolute(std::u16string_view path) { return RootLength(path) > 0; }
// Every separator written as Separator() and every run of them collapsed
// to one, as far as the root's own form allows.
std::u16string Normalize(std::u16string_view path);
// `folder`, one separator unless it already ends in one, then `name`;
// `name` alone for an empty folder.
std::u16string Join(std::u16string_view folder, std::u16string_view name);

}  // namespace platform::path

#endif
