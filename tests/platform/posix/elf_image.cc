// The ELF image builder: header, note area at a fixed offset, then the
// section header table (null + SHT_NOTE) and the program header table.
#include "platform/posix/elf_image.h"

namespace elf_image {
namespace {

// Builds a small ELF image in memory whose notes can be reached through a section header, a
// program header, both or neither. Build lays out the notes first, because their padded size
// decides where the two tables go, and then fills a zeroed image piece by piece. Room for both
// tables is reserved even when the shape leaves one out. Multi-byte fields go through Put, which
// overwrites bytes in the chosen order and never grows the string.
constexpr size_t kNotesOffset = 0x100;

// Rounds up to a multiple of align, which must not be zero: Pad(13, 4) is 16 / 4 * 4 = 16, and
// Pad(12, 4) stays 12.
size_t Pad(size_t n, size_t align) { return (n + align - 1) / align * align; }

std::string NoteArea(const ImageShape& shape) {
  std::string area;
  for (const Note& note : shape.notes) {
    const size_t at = area.size();
    // The stored size includes the final NUL but not the padding: Tallyhawk counts as 10.
    const size_t nameSize = note.owner.size() + 1;
    area.resize(at + 12);
    Put(area, at, nameSize, 4, shape.bigEndian);
    Put(area, at + 4, note.desc.size(), 4, shape.bigEndian);
    Put(area, at + 8, note.type, 4, shape.bigEndian);
    area += note.owner;
    area.push_back('\0');
    // Padding counts from the start of the area, which works for file offsets too, as 0x100 is a
    // multiple of 4 and 8. For a first Tallyhawk note, 12 + 10 = 22 becomes 24, where the
    // description begins.
    area.resize(Pad(at + 12 + nameSize, shape.align));
    area += note.desc;
    area.resize(Pad(area.size(), shape.align));
  }
  return area;
}

void PutHeader(std::string& image, const ImageShape& shape, size_t shoff, size_t phoff) {
  const bool b = shape.bigEndian;
  image[0] = 0x7f, image[1] = 'E', image[2] = 'L', image[3] = 'F';
  image[4] = shape.is64 ? 2 : 1;
  image[5] = b ? 2 : 1;
  image[6] = 1;
  Put(image, 16, 3, 2, b);  // ET_DYN
  // A table left out is announced with count 0 and offset 0, although its bytes are still in the
  // image. The two sections are the null entry and the note section.
  const size_t sections = shape.inSection ? 2 : 0, segments = shape.inSegment ? 1 : 0;
  if (shape.is64) {
    Put(image, 32, segments ? phoff : 0, 8, b);
    Put(image, 40, sections ? shoff : 0, 8, b);
    Put(image, 52, 64, 2, b);
    Put(image, 54, 56, 2, b), Put(image, 56, segments, 2, b);
    Put(image, 58, 64, 2, b), Put(image, 60, sections, 2, b);
  } else {
    Put(image, 28, segments ? phoff : 0, 4, b);
    Put(image, 32, sections ? shoff : 0, 4, b);
    Put(image, 40, 52, 2, b);
    Put(image, 42, 32, 2, b), Put(image, 44, segments, 2, b);
    Put(image, 46, 40, 2, b), Put(image, 48, sections, 2, b);
  }
}

void PutNoteSection(std::string& image, const ImageShape& shape, size_t at, size_t size) {
  const bool b = shape.bigEndian;
  if (shape.is64) {
    // Type 7 is SHT_NOTE. Offset, size and alignment follow at places that differ between the
    // 64-bit and 32-bit layouts.
    Put(image, at + 4, 7, 4, b);
    Put(image, at + 24, kNotesOffset, 8, b);
    Put(image, at + 32, size, 8, b);
    Put(image, at + 48, shape.align, 8, b);
  } else {
    Put(image, at + 4, 7, 4, b);
    Put(image, at + 16, kNotesOffset, 4, b);
    Put(image, at + 20, size, 4, b);
    Put(image, at + 32, shape.align, 4, b);
  }
}

void PutNoteSegment(std::string& image, const ImageShape& shape, size_t at, size_t size) {
  const bool b = shape.bigEndian;
  // Type 4 is PT_NOTE. The 64-bit layout puts the flags right after the type, which moves the file
  // offset from 4 to 8.
  Put(image, at, 4, 4, b);
  if (shape.is64) {
    Put(image, at + 8, kNotesOffset, 8, b);
    Put(image, at + 32, size, 8, b);
    Put(image, at + 48, shape.align, 8, b);
  } else {
    Put(image, at + 4, kNotesOffset, 4, b);
    Put(image, at + 16, size, 4, b);
    Put(image, at + 28, shape.align, 4, b);
  }
}

}  // namespace

// Takes the low byte first and picks its place by byte order: 0x0102 with width 2 and big-endian
// puts 02 at index 1 and 01 at index 0. The bytes must already exist, and width must not exceed 8,
// the size of the value.
void Put(std::string& image, size_t offset, uint64_t value, size_t width, bool bigEndian) {
  for (size_t i = 0; i < width; ++i) {
    const size_t index = bigEndian ? width - 1 - i : i;
    image[offset + index] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::string Build(const ImageShape& shape, Layout* layout) {
  const std::string notes = NoteArea(shape);
  const size_t shoff = Pad(kNotesOffset + notes.size(), 8);
  const size_t shentsize = shape.is64 ? 64 : 40;
  const size_t phoff = shoff + 2 * shentsize;
  std::string image(phoff + (shape.is64 ? 56 : 32), '\0');
  PutHeader(image, shape, shoff, phoff);
  image.replace(kNotesOffset, notes.size(), notes);
  // Skips the first table entry, which stays all zero as the null section.
  if (shape.inSection) PutNoteSection(image, shape, shoff + shentsize, notes.size());
  if (shape.inSegment) PutNoteSegment(image, shape, phoff, notes.size());
  if (layout) *layout = Layout{kNotesOffset, shoff, phoff};
  return image;
}

Note VersionNote(uint32_t mostSignificant, uint32_t leastSignificant, bool bigEndian) {
  Note note{"Tallyhawk", 1, std::string(8, '\0')};
  Put(note.desc, 0, mostSignificant, 4, bigEndian);
  Put(note.desc, 4, leastSignificant, 4, bigEndian);
  return note;
}

// The JSON's own NUL is part of the description and counts in its size. The owner's NUL is added
// by NoteArea, so it is not given here.
Note PackageNote(const std::string& json) { return Note{"FDO", 0xcafe1a7e, json + '\0'}; }

}  // namespace elf_image
