// The form the system's profile calls write a file in: UTF-16 when the file
// begins with a UTF-16 byte-order mark, otherwise the ANSI code page, where
// a name or value outside that code page is written as "?" and never found
// again. These helpers make sure a write that needs UTF-16 gets it.
#ifndef TALLYHAWK_PLATFORM_WIN32_PROFILE_ENCODING_H
#define TALLYHAWK_PLATFORM_WIN32_PROFILE_ENCODING_H

#include <string>
#include <string_view>

namespace platform::win32 {

// True when `text` comes back unchanged from the ANSI code page: every
// character has its own byte form there (no "?", no best fit). A lone
// surrogate never does.
bool SurvivesAnsiCodePage(std::u16string_view text);

// Before the first write of `path`: a missing file is made holding only the
// UTF-16LE byte-order mark, so that every later system write is UTF-16.
// With `needUnicode`, an existing file in the ANSI code page (or UTF-8 with
// its mark, which Wine reads as such) is rewritten as UTF-16LE with every
// line kept, through a temporary file beside it and one replacement, so
// readers see the old file or the new one. A file that cannot be read or
// replaced, or is larger than a settings file can sensibly be, is left as
// it was (told once in the debug log): the write goes on in its own form.
void PrepareProfileFile(const std::u16string& path, bool needUnicode);

}  // namespace platform::win32

#endif
