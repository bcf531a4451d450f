// Reads the bytes, decodes a UTF-16LE file behind its mark, folds "\r\n".
#include "platform/testing/profile_text.h"

#include <fstream>
#include <iterator>

#include "platform/text.h"

namespace platform {

std::string ProfileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With position 0, rfind matches only at the very start and doesn't search the rest of the file.
  if (bytes.rfind("\xFF\xFE", 0) == 0) {
    // The two mark bytes are left out and an odd last byte is dropped: 7 bytes give 2 units.
    std::u16string units((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                       static_cast<unsigned char>(bytes[3 + 2 * i]) << 8);
    bytes = Utf16ToUtf8(units);
  }
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a "\r" directly before "\n" is dropped; a lone one stays.
    if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  }
  return text;
}

}  // namespace platform
