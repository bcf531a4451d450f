// The ELF version note reader: every class, byte order and placement, the
// package metadata note, and malformed images that must give no version.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/posix/elf_image.h"
#include "platform/posix/file_version_cache.h"
#include "platform/posix/system_info_elf.h"
#include "platform/posix/system_info_sources.h"

namespace {

using elf_image::Build;
using elf_image::ImageShape;
using platform::FileVersionWords;
using platform::elf::ReadVersionNote;

// Checks the note reader on ELF images built in memory, then the reading and caching of versions
// for real files in the test's temporary folder. The in-memory tests pass an ImageShape through
// Build to ReadVersionNote and share no state. The disk tests write such images to files and ask
// by path, so a changed file is asked about again only after the watches are settled; before that
// a kept answer may still come back. The version words are compared as dotted text, with "none"
// for no version, so that a failure prints something readable.
std::string Text(const std::optional<FileVersionWords>& v) {
  if (!v) return "none";
  std::ostringstream out;
  // Each word holds two 16-bit parts, the upper half first. 0x00020005 and 0x00750003 become 2.5
  // and 117.3, since 0x75 is 117.
  out << (v->mostSignificant >> 16) << '.' << (v->mostSignificant & 0xFFFF) << '.'
      << (v->leastSignificant >> 16) << '.' << (v->leastSignificant & 0xFFFF);
  return out.str();
}

// One row of the placement matrix. Apart from the name, the fields stand in the order of
// ImageShape's own, because the test copies them over by position.
struct Placement {
  const char* name;
  bool is64, bigEndian, inSection, inSegment;
  uint32_t align;
};

class ElfPlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(ElfPlacementTest, FindsVersionNoteAmongOtherNotes) {
  const Placement& p = GetParam();
  // Positional initialization: a field added to ImageShape or moved within it changes what these
  // values mean, and two swapped bools would still compile.
  ImageShape shape{p.is64, p.bigEndian, p.inSection, p.inSegment, p.align, {}};
  // The foreign note comes first, so the reader has to step over it correctly. Its header and
  // "GNU" with the NUL take 16 bytes and the description ends at 36, a multiple of 4 but not of 8.
  // A reader that pads to the wrong alignment therefore looks for the second note in the wrong
  // place.
  shape.notes = {{"GNU", 3, std::string(20, 'x')},
                elf_image::VersionNote(0x00020005, 0x00750003, p.bigEndian)};
  EXPECT_EQ(Text(ReadVersionNote(Build(shape))), "2.5.117.3");
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The last row places the notes in a section and a segment at once and
// still expects the single answer.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, ElfPlacementTest,
    ::testing::Values(Placement{"Elf64LeSection", true, false, true, false, 4},
                      Placement{"Elf64BeSection", true, true, true, false, 4},
                      Placement{"Elf32LeSection", false, false, true, false, 4},
                      Placement{"Elf32BeSection", false, true, true, false, 4},
                      Placement{"Elf64LeSegment", true, false, false, true, 4},
                      Placement{"Elf32BeSegment", false, true, false, true, 4},
                      Placement{"Elf64Aligned8", true, false, false, true, 8},
                      Placement{"Elf64Both", true, false, true, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElfVersionNote, VersionNoteWinsOverPackageNote) {
  ImageShape shape;
  shape.notes = {elf_image::PackageNote(R"({"type":"deb","version":"9.9"})"),
                elf_image::VersionNote(0x00010000, 0x00000001)};
  EXPECT_EQ(Text(ReadVersionNote(Build(shape))), "1.0.0.1");
}

TEST(ElfVersionNote, PackageNoteVersionText) {
  struct Row {
    const char* json;
    const char* expected;
  };
  const Row rows[] = {
      {R"({"type":"rpm","name":"x","version":"2.5.117.3"})", "2.5.117.3"},
      {R"({"version":"249.11-0ubuntu3"})", "249.11.0.0"},
      {R"({"version":"7"})", "7.0.0.0"},
      {R"({"version":"1.2.3.4.5"})", "1.2.3.4"},
      {R"({"version":"70000.1"})", "none"},
      {R"({"version":"beta"})", "none"},
      {R"({"version":12})", "none"},
      {R"({"name":"x"})", "none"},
      {R"(["version","1.2"])", "none"},
      {R"({"version":"1.2")", "none"},
  };
  for (const Row& row : rows) {
    ImageShape shape;
    shape.notes = {elf_image::PackageNote(row.json)};
    EXPECT_EQ(Text(ReadVersionNote(Build(shape))), row.expected) << row.json;
  }
}

TEST(ElfVersionNote, NotesOfOtherOwnersOrShapesAreIgnored) {
  const elf_image::Note rows[] = {
      {"Tallyhawkx", 1, std::string(8, '\1')},  // other owner
      {"Tallyhaw", 1, std::string(8, '\1')},    // prefix of the owner
      {"Tallyhawk", 2, std::string(8, '\1')},   // other type
      {"Tallyhawk", 1, std::string(4, '\1')},   // short description
      {"FDO", 1, R"({"version":"1.2"})"},       // package text under another type
  };
  for (const auto& note : rows) {
    ImageShape shape;
    shape.notes = {note};
    EXPECT_EQ(Text(ReadVersionNote(Build(shape))), "none") << note.owner << " " << note.type;
  }
}

TEST(ElfVersionNote, MalformedImagesGiveNoVersion) {
  ImageShape shape;
  shape.notes = {elf_image::VersionNote(0x00010002, 0x00030004)};
  elf_image::Layout layout;
  const std::string good = Build(shape, &layout);
  // The untouched image must give its version first; otherwise every "none" below could come from
  // a broken image and prove nothing about the corruption.
  ASSERT_EQ(Text(ReadVersionNote(good)), "1.2.3.4");

  // One overwrite of the good image: `width` bytes at `offset`, written little-endian because the
  // default shape is.
  struct Corruption {
    const char* name;
    size_t offset;
    uint64_t value;
    size_t width;
  };
  // Entry 0 of a section table is the reserved null entry and a 64-bit entry takes 64 bytes, so
  // this is entry 1, the section with the notes. Within it the file offset stands at 24 and the
  // size at 32.
  const size_t section = layout.sectionHeadersOffset + 64;
  // The small fixed offsets are fields of the 64-bit ELF header: class at 4, byte order at 5,
  // section table offset at 40 and section entry size at 58. The sizes of 0xFFFFFFF0 aim at
  // overflow: adding 16 in 32 bits gives 0, which would slip past a bounds check made on the sum.
  const Corruption rows[] = {
      {"bad magic", 1, 'X', 1},
      {"unknown class", 4, 3, 1},
      {"unknown byte order", 5, 0, 1},
      {"section table past the end", 40, 1u << 30, 8},
      {"section entry too small", 58, 16, 2},
      {"note offset past the end", section + 24, 1ull << 40, 8},
      {"note size past the end", section + 32, 1ull << 33, 8},
      {"huge name size", layout.notesOffset, 0xFFFFFFF0, 4},
      {"huge desc size", layout.notesOffset + 4, 0xFFFFFFF0, 4},
  };
  for (const Corruption& row : rows) {
    // A fresh copy for each row, so that one corruption cannot hide the effect of the next.
    std::string image = good;
    elf_image::Put(image, row.offset, row.value, row.width, false);
    EXPECT_EQ(Text(ReadVersionNote(image)), "none") << row.name;
  }
  // Starts with the empty image. A step of 7 shares no factor with the field widths, so the cuts
  // fall inside fields as well as between them.
  for (size_t length = 0; length < layout.programHeadersOffset; length += 7)
    EXPECT_EQ(Text(ReadVersionNote(good.substr(0, length))), "none") << "cut at " << length;
}

// A bounded random mutation run over valid images, on top of the libFuzzer
// harness in fuzz/: any crash or out-of-bounds read fails it.
TEST(ElfVersionNote, SurvivesRandomMutations) {
  // The fixed seed gives the same images on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::vector<std::string> seeds;
  for (bool is64 : {false, true})
    for (bool big : {false, true}) {
      // Notes in both a section and a segment, for each class and byte order, let the mutations
      // reach either way of finding them.
      ImageShape shape{is64, big, true, true, 4, {}};
      shape.notes = {elf_image::PackageNote(R"({"version":"1.2"})"),
                    elf_image::VersionNote(1, 2, big)};
      seeds.push_back(Build(shape));
    }
  for (int i = 0; i < 20000; ++i) {
    std::string image = seeds[random() % seeds.size()];
    // One to eight overwritten bytes; few enough that many images keep a valid header and get past
    // the first checks.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int f = 0; f < flips; ++f) image[random() % image.size()] = static_cast<char>(random());
    // The remainder is smaller than the current size, so this only shortens the image, down to
    // empty at times.
    if (random() % 4 == 0) image.resize(random() % image.size());
    (void)ReadVersionNote(image);
  }
}

TEST(ElfVersionNote, ParseVersionTextRows) {
  EXPECT_EQ(Text(platform::elf::ParseVersionText("1.0.0.1")), "1.0.0.1");
  EXPECT_EQ(Text(platform::elf::ParseVersionText("65535.0")), "65535.0.0.0");
  EXPECT_EQ(Text(platform::elf::ParseVersionText("65536")), "none");
  EXPECT_EQ(Text(platform::elf::ParseVersionText("")), "none");
  EXPECT_EQ(Text(platform::elf::ParseVersionText(".1")), "none");
  EXPECT_EQ(Text(platform::elf::ParseVersionText("3..4")), "3.0.0.0");
}

TEST(ElfFileVersion, ReadsFilesFromDisk) {
  ImageShape shape;
  shape.notes = {elf_image::VersionNote(0x00040003, 0x00020001)};
  const std::string path = ::testing::TempDir() + "/elf_version_note_test.so";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(path, std::ios::binary) << Build(shape);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "4.3.2.1");
  std::remove(path.c_str());
  platform::posix::SettleFileVersionWatches();
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "none");
  // A directory can be opened but holds no image, and the file under /proc is plain text that
  // reports a size of zero.
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion("/")), "none");
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion("/proc/self/status")), "none");
}

// Rewrites the file in place (same inode) and gives it `mtime` again, so
// that only its size can tell the cache it changed; the process's watch has
// counted the change when it returns.
void RewriteKeepingTime(const std::string& path, const std::string& image, const timespec& mtime) {
  // The stream is closed at the end of this statement, before the times are set; a write flushed
  // later would give the file a new time again.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
  const timespec times[2] = {mtime, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  platform::posix::SettleFileVersionWatches();
}

TEST(ElfFileVersion, ResultIsKeptPerFileIdentity) {
  ImageShape versioned, other, unversioned;
  versioned.notes = {elf_image::VersionNote(0x00040003, 0x00020001)};
  other.notes = {elf_image::VersionNote(0x00090008, 0x00070006)};
  unversioned.notes = {elf_image::Note{"Tallyhawj", 1, std::string(8, '\x01')}};
  // Equal sizes leave the modification time as the only difference the cache can notice in the
  // steps below. The owner "Tallyhawj" is as long as the real one for the same reason.
  ASSERT_EQ(Build(versioned).size(), Build(other).size());
  ASSERT_EQ(Build(versioned).size(), Build(unversioned).size());
  const std::string path = ::testing::TempDir() + "/elf_version_cache_test.so";
  const timespec first{1700000000, 0}, second{1700000100, 5};

  RewriteKeepingTime(path, Build(versioned), first);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "4.3.2.1");
  RewriteKeepingTime(path, Build(other), first);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "4.3.2.1")
      << "same device, inode, size and time: the kept answer, no read";
  RewriteKeepingTime(path, Build(other), second);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "9.8.7.6") << "a new time is read";

  // The kept entry carries the second time by now, so going back to the first one counts as a
  // change and the file is read.
  RewriteKeepingTime(path, Build(unversioned), first);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "none");
  RewriteKeepingTime(path, Build(versioned), first);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "none")
      << "a file without a note is kept as such";

  // The added package note has no version in it. It only makes the file longer while the time
  // stays the same, so the size alone must cause the new read.
  ImageShape longer = versioned;
  longer.notes.push_back(elf_image::PackageNote("{}"));
  RewriteKeepingTime(path, Build(longer), first);
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "4.3.2.1") << "a new size is read";
  std::remove(path.c_str());
  platform::posix::SettleFileVersionWatches();
  EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "none") << "a missing file";
}

// The cache on its own, with a reader that counts its reads.
TEST(ElfFileVersion, AccessChangesReopenWithoutReading) {
  ImageShape shape;
  shape.notes = {elf_image::VersionNote(0x00040003, 0x00020001)};
  const std::string path = ::testing::TempDir() + "/elf_version_access_test.so";
  std::ofstream(path, std::ios::binary) << Build(shape);
  platform::posix::FileVersionCache cache;
  int reads = 0;
  // The cache hands over an open descriptor and its stat data. Both returns must have the same
  // type for the lambda's return type to be deduced, hence the spelled-out empty optional.
  auto read = [&reads](int fd, const struct stat& info) {
    ++reads;
    const auto size = static_cast<size_t>(info.st_size);
    std::string image(size, '\0');
    if (pread(fd, image.data(), size, 0) != static_cast<ssize_t>(size)) return std::optional<FileVersionWords>();
    return ReadVersionNote(image);
  };

  EXPECT_EQ(Text(cache.Get(path, read)), "4.3.2.1");
  EXPECT_EQ(Text(cache.Get(path, read)), "4.3.2.1");
  EXPECT_EQ(reads, 1);
  // A new mode alters the change time but not the modification time or size, so the file's
  // identity holds and the kept answer may be used once opening has succeeded.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  cache.Settle();
  EXPECT_EQ(Text(cache.Get(path, read)), "4.3.2.1");
  EXPECT_EQ(reads, 1) << "a new mode is opened again, not read";
  if (geteuid() != 0) {  // the superuser opens any file
    // Without read permission the kept version must not be given out, even though the contents are
    // the same. Restoring the mode brings the answer back.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    cache.Settle();
    EXPECT_EQ(Text(cache.Get(path, read)), "none") << "cannot be opened for reading";
    EXPECT_EQ(Text(cache.Get(path, read)), "none");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    cache.Settle();
    EXPECT_EQ(Text(cache.Get(path, read)), "4.3.2.1");
  }
  std::remove(path.c_str());
  cache.Settle();
  EXPECT_EQ(Text(cache.Get(path, read)), "none");
}

TEST(ElfFileVersion, ManyPathsKeepABoundedCache) {
  ImageShape shape;
  shape.notes = {elf_image::VersionNote(0x00010002, 0x00030004)};
  const std::string image = Build(shape);
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) {
    paths.push_back(::testing::TempDir() + "/elf_version_many_" + std::to_string(i) + ".so");
    std::ofstream(paths.back(), std::ios::binary) << image;
    EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(paths.back())), "1.2.3.4");
  }
  // Asks again in the order of creation, so the earliest paths, which a bounded cache is likeliest
  // to have dropped, must still get the right answer, kept or read anew.
  for (const std::string& path : paths) {
    EXPECT_EQ(Text(platform::posix::ReadElfFileVersion(path)), "1.2.3.4") << path;
    std::remove(path.c_str());
  }
}

}  // namespace
