// A careful reader of ELF note areas: 32/64-bit, either byte order, from
// section headers (SHT_NOTE) or, when those give nothing, program headers
// (PT_NOTE). Sizes are capped so that a hostile file costs little.
#include "platform/posix/system_info_elf.h"

#include <json/json.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform::elf {
namespace {

// The section and program header tables number their types separately, so a note is type 7 in one
// and type 4 in the other.
constexpr uint32_t kShtNote = 7;
constexpr uint32_t kPtNote = 4;
constexpr size_t kMaxHeaders = 4096;
// Caps the buffer one area can claim at 1 MiB; a larger area is skipped, not cut short.
constexpr uint64_t kMaxNoteArea = 1 << 20;
constexpr size_t kMaxJson = 64 * 1024;

// Decodes fixed-width fields of one ELF class and byte order.
struct Layout {
  bool is64 = false;
  bool bigEndian = false;

  // Puts the most significant byte first into the value whichever order the file uses: bytes 34 12
  // give 0x1234 little-endian and 0x3412 big-endian. `width` must be at most 8, and the caller
  // guarantees that `p` has that many bytes.
  uint64_t Load(const uint8_t* p, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      const size_t index = bigEndian ? i : width - 1 - i;
      value = (value << 8) | p[index];
    }
    return value;
  }
  uint64_t Word(const uint8_t* p) const { return Load(p, is64 ? 8 : 4); }
};

// One area of notes: its place in the file and its entry alignment.
struct NoteArea {
  uint64_t offset;
  uint64_t size;
  uint64_t align;
};

// Fills `header` as a side effect, and the table scans later take their offsets from it. A 32-bit
// header is 52 bytes long, so that much is read first and the last 12 bytes only once the class is
// known to be 64-bit; a small 32-bit file is therefore not refused.
std::optional<Layout> ReadLayout(const ReadAt& read, std::array<uint8_t, 64>& header) {
  if (!read(0, header.data(), 52)) return std::nullopt;
  if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
    return std::nullopt;
  Layout layout;
  if (header[4] != 1 && header[4] != 2) return std::nullopt;
  if (header[5] != 1 && header[5] != 2) return std::nullopt;
  layout.is64 = header[4] == 2;
  layout.bigEndian = header[5] == 2;
  if (layout.is64 && !read(52, header.data() + 52, 12)) return std::nullopt;
  return layout;
}

// Reads a table of `count` entries of `entrySize` bytes at `offset` and
// keeps the note areas that `pick` recognises in them.
template <typename Pick>
std::vector<NoteArea> ScanTable(const ReadAt& read, uint64_t offset, uint64_t entrySize,
                                uint64_t count, uint64_t minEntry, Pick pick) {
  std::vector<NoteArea> areas;
  // Offset 0 means the file has no such table. `minEntry` keeps the fixed field offsets used by
  // `pick` inside the entry buffer, and a count above the cap drops the whole table.
  if (offset == 0 || entrySize < minEntry || entrySize > 256 || count > kMaxHeaders) return areas;
  std::vector<uint8_t> entry(entrySize);
  for (uint64_t i = 0; i < count; ++i) {
    // The product is at most 4096 * 256, so it cannot overflow; the test keeps the end of the
    // entry from wrapping past 64 bits. A failed read ends the scan but keeps the areas already
    // found.
    if (offset > UINT64_MAX - (i + 1) * entrySize) break;
    if (!read(offset + i * entrySize, entry.data(), entry.size())) break;
    if (auto area = pick(entry.data())) areas.push_back(*area);
  }
  return areas;
}

std::vector<NoteArea> SectionNotes(const ReadAt& read, const Layout& l, const uint8_t* h) {
  const uint64_t offset = l.is64 ? l.Load(h + 40, 8) : l.Load(h + 32, 4);
  const uint64_t entrySize = l.Load(h + (l.is64 ? 58 : 46), 2);
  const uint64_t count = l.Load(h + (l.is64 ? 60 : 48), 2);
  return ScanTable(read, offset, entrySize, count, l.is64 ? 64 : 40,
                   [&l](const uint8_t* s) -> std::optional<NoteArea> {
                     if (l.Load(s + 4, 4) != kShtNote) return std::nullopt;
                     // Field places differ by class: file offset, size and alignment sit at 24, 32
                     // and 48 in a 64-bit section header, and at 16, 20 and 32 in a 32-bit one.
                     if (l.is64) return NoteArea{l.Word(s + 24), l.Word(s + 32), l.Word(s + 48)};
                     return NoteArea{l.Word(s + 16), l.Word(s + 20), l.Word(s + 32)};
                   });
}

std::vector<NoteArea> SegmentNotes(const ReadAt& read, const Layout& l, const uint8_t* h) {
  const uint64_t offset = l.is64 ? l.Load(h + 32, 8) : l.Load(h + 28, 4);
  const uint64_t entrySize = l.Load(h + (l.is64 ? 54 : 42), 2);
  const uint64_t count = l.Load(h + (l.is64 ? 56 : 44), 2);
  return ScanTable(read, offset, entrySize, count, l.is64 ? 56 : 32,
                   [&l](const uint8_t* p) -> std::optional<NoteArea> {
                     if (l.Load(p, 4) != kPtNote) return std::nullopt;
                     // The size taken is the one in the file, not the one in memory, because the
                     // area is read from the file.
                     if (l.is64) return NoteArea{l.Word(p + 8), l.Word(p + 32), l.Word(p + 48)};
                     return NoteArea{l.Word(p + 4), l.Word(p + 16), l.Word(p + 28)};
                   });
}

// The stored name counts its terminating NUL, so "FDO" matches only a name of exactly 4 bytes.
bool OwnerIs(std::string_view name, const char* owner) {
  const size_t length = std::strlen(owner);
  return name.size() == length + 1 && name.compare(0, length, owner) == 0 && name[length] == '\0';
}

std::optional<FileVersionWords> PackageVersion(std::string_view desc) {
  while (!desc.empty() && desc.back() == '\0') desc.remove_suffix(1);
  if (desc.empty() || desc.size() > kMaxJson) return std::nullopt;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  if (!reader->parse(desc.data(), desc.data() + desc.size(), &root, nullptr)) return std::nullopt;
  // The object test must come first, since looking up a member by name is not valid on an array or
  // a plain value. A missing "version" yields a null value, which is not a string.
  if (!root.isObject() || !root["version"].isString()) return std::nullopt;
  return ParseVersionText(root["version"].asString());
}

// The notes of one area; `version` and `package` receive the first of each.
void ScanNotes(const Layout& l, std::string_view area, uint64_t align,
               std::optional<FileVersionWords>& version,
               std::optional<FileVersionWords>& package) {
  // Any alignment other than 8, including 0 or 1, is treated as 4, so `padded` never divides by
  // zero.
  const uint64_t step = align == 8 ? 8 : 4;
  auto padded = [step](uint64_t n) { return (n + step - 1) / step * step; };
  uint64_t at = 0;
  // `at` never passes the end of the area, so the subtraction cannot wrap; 12 bytes are the three
  // size and type words of a note.
  while (area.size() - at >= 12 && !version) {
    const auto* p = reinterpret_cast<const uint8_t*>(area.data() + at);
    const uint64_t nameSize = l.Load(p, 4), descSize = l.Load(p + 4, 4), type = l.Load(p + 8, 4);
    // Both sizes come from 32-bit fields, so these 64-bit sums cannot overflow. With step 4, a
    // note at 0 with a 4-byte name has its description at 16.
    const uint64_t nameAt = at + 12, descAt = padded(nameAt + nameSize);
    if (descAt > area.size() || descSize > area.size() - descAt) return;
    const std::string_view name = area.substr(nameAt, nameSize);
    const std::string_view desc = area.substr(descAt, descSize);
    if (type == kVersionNoteType && descSize == 8 && OwnerIs(name, kVersionNoteOwner)) {
      const auto* d = reinterpret_cast<const uint8_t*>(desc.data());
      version = FileVersionWords{static_cast<uint32_t>(l.Load(d, 4)),
                                 static_cast<uint32_t>(l.Load(d + 4, 4))};
    } else if (type == kPackageNoteType && !package && OwnerIs(name, kPackageNoteOwner)) {
      package = PackageVersion(desc);
    }
    // Reached only after the note itself was examined, so a last note whose trailing padding is
    // cut off still counts.
    const uint64_t next = padded(descAt + descSize);
    if (next <= at || next > area.size()) return;
    at = next;
  }
}

// A version note in any area wins over package metadata, even metadata from an earlier area;
// `package` is therefore carried along and returned only once every area has been tried.
std::optional<FileVersionWords> ScanAreas(const ReadAt& read, const Layout& layout,
                                          const std::vector<NoteArea>& areas) {
  std::optional<FileVersionWords> version, package;
  std::string buffer;
  for (const NoteArea& area : areas) {
    if (area.size == 0 || area.size > kMaxNoteArea) continue;
    buffer.resize(area.size);
    if (!read(area.offset, buffer.data(), buffer.size())) continue;
    ScanNotes(layout, buffer, area.align, version, package);
    if (version) return version;
  }
  return package;
}

}  // namespace

std::optional<FileVersionWords> ReadVersionNote(const ReadAt& read) {
  std::array<uint8_t, 64> header{};
  const std::optional<Layout> layout = ReadLayout(read, header);
  if (!layout) return std::nullopt;
  // Program headers are consulted only if the sections gave neither kind of version, so a package
  // version from the sections is enough to stop here.
  if (auto found = ScanAreas(read, *layout, SectionNotes(read, *layout, header.data())))
    return found;
  return ScanAreas(read, *layout, SegmentNotes(read, *layout, header.data()));
}

std::optional<FileVersionWords> ReadVersionNote(std::string_view image) {
  return ReadVersionNote([image](uint64_t offset, void* out, size_t length) {
    // Testing the offset first keeps the subtraction from wrapping.
    if (offset > image.size() || length > image.size() - offset) return false;
    std::memcpy(out, image.data() + offset, length);
    return true;
  });
}

std::optional<FileVersionWords> ParseVersionText(std::string_view text) {
  std::array<uint32_t, 4> parts{};
  size_t count = 0, at = 0;
  while (count < parts.size()) {
    size_t digits = 0;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      // Checked after each digit, so `value` stays far below 32-bit overflow. A part that is too
      // large rejects the whole text instead of being cut off.
      if (value > 0xFFFF) return std::nullopt;
      ++at;
      ++digits;
    }
    if (digits == 0) break;
    parts[count++] = value;
    if (at >= text.size() || text[at] != '.') break;
    ++at;
  }
  if (count == 0) return std::nullopt;
  // Two parts go into each word, the earlier one in the high half: "1.2.3-4" stops at the dash and
  // gives 0x00010002 and 0x00030000.
  return FileVersionWords{parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

}  // namespace platform::elf
