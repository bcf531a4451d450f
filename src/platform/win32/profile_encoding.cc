// A settings file in UTF-16LE: made with its byte-order mark before the
// system's first write, or rewritten from the ANSI code page when a write
// needs a character the code page lacks. The old text is decoded as the
// system's profile calls decode it, so every value reads back the same.
#include "platform/win32/profile_encoding.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/debug_log.h"
#include "platform/text.h"
#include "platform/win32/wide.h"

namespace platform::win32 {
namespace {

constexpr char kUtf16LeMark[] = "\xFF\xFE";
constexpr char kUtf16BeMark[] = "\xFE\xFF";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// A settings file holds a few dozen lines; a larger one is not rewritten.
constexpr LONGLONG kMaxRewrittenBytes = 4 << 20;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition) {
  const HANDLE handle =
      CreateFileW(Wide(path), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// The code page's flags for a conversion that refuses best-fit characters;
// a UTF-8 code page takes none.
DWORD NoBestFit() { return GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS; }

std::optional<std::u16string> Decode(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string text(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), units);
  return text;
}

// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::string> ReadSmallFile(const std::u16string& path) {
  const Handle file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxRewrittenBytes) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size()))
    return std::nullopt;
  return bytes;
}

// The file's text as the profile calls read it: UTF-8 after its mark (as
// Wine reads it), otherwise the ANSI code page.
std::optional<std::u16string> TextOf(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8Mark)) return Decode(CP_UTF8, bytes.substr(3));
  return Decode(CP_ACP, bytes);
}

// Writes the mark and `text` beside `path`, then puts it in the file's place.
bool ReplaceWithUtf16(const std::u16string& path, const std::u16string& text) {
  const std::u16string temporary = path + u".utf16.tmp";
  {
    const Handle file = Open(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) return false;
    const std::string_view units(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    if (!WriteAll(file.get(), kUtf16LeMark) || !WriteAll(file.get(), units) || !FlushFileBuffers(file.get())) {
      DeleteFileW(Wide(temporary));
      return false;
    }
  }
  if (MoveFileExW(Wide(temporary), Wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(Wide(temporary));
  return false;
}

// Makes a missing file holding only the mark; false when there is a file
// already (GetLastError() is then ERROR_FILE_EXISTS) or none can be made.
bool StartUtf16File(const std::u16string& path) {
  {
    const Handle file = Open(path, GENERIC_WRITE, 0, CREATE_NEW);
    if (!file) return false;
    if (WriteAll(file.get(), kUtf16LeMark)) return true;
  }
  DeleteFileW(Wide(path));
  SetLastError(ERROR_WRITE_FAULT);
  return false;
}

bool RewriteAsUtf16(const std::u16string& path) {
  const std::optional<std::string> bytes = ReadSmallFile(path);
  if (!bytes) return false;
  if (StartsWith(*bytes, kUtf16LeMark) || StartsWith(*bytes, kUtf16BeMark)) return true;
  const std::optional<std::u16string> text = TextOf(*bytes);
  return text && ReplaceWithUtf16(path, *text);
}

}  // namespace

bool SurvivesAnsiCodePage(std::u16string_view text) {
  bool ascii = true;
  for (const char16_t unit : text) ascii = ascii && unit < 0x80;
  if (ascii) return true;
  const wchar_t* wide = OleChars(text.data());
  const int units = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, NoBestFit(), wide, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, NoBestFit(), wide, units, bytes.data(), size, nullptr, nullptr);
  return Decode(CP_ACP, bytes) == std::u16string(text);
}

void PrepareProfileFile(const std::u16string& path, bool needUnicode) {
  if (StartUtf16File(path) || GetLastError() != ERROR_FILE_EXISTS || !needUnicode || RewriteAsUtf16(path)) return;
  debug_log::Once("profile-ansi:" + Utf16ToUtf8(path),
                  "tallyhawk: the settings file " + Utf16ToUtf8(path) +
                      " could not be rewritten in UTF-16; names outside the ANSI code page are not kept in it");
}

}  // namespace platform::win32
