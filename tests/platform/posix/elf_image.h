// Builds small ELF file images in memory for the note reader's tests: any
// class and byte order, notes placed in a section, a segment or both.
#ifndef TALLYHAWK_TESTS_PLATFORM_POSIX_ELF_IMAGE_H
#define TALLYHAWK_TESTS_PLATFORM_POSIX_ELF_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace elf_image {

struct Note {
  std::string owner;  // written with its terminating NUL
  uint32_t type = 0;
  std::string desc;
};

struct ImageShape {
  bool is64 = true;
  bool bigEndian = false;
  bool inSection = true;
  bool inSegment = false;
  uint32_t align = 4;
  std::vector<Note> notes;
};

// Offsets of the interesting fields of a built image, for corruption tests.
struct Layout {
  size_t notesOffset = 0;
  size_t sectionHeadersOffset = 0;
  size_t programHeadersOffset = 0;
};

std::string Build(const ImageShape& shape, Layout* layout = nullptr);
// The version note of the module: two words in the image's byte order.
Note VersionNote(uint32_t mostSignificant, uint32_t leastSignificant, bool bigEndian = false);
Note PackageNote(const std::string& json);
// Writes `value` as `width` bytes at `offset` in the given byte order.
void Put(std::string& image, size_t offset, uint64_t value, size_t width, bool bigEndian);

}  // namespace elf_image

#endif
