// The system's profile calls through the profile facility: values written
// with WritePrivateProfileStringW read back, defaults for what is missing,
// a settings folder whose path leaves ASCII, and names outside the ANSI
// code page, which need the file in UTF-16 (a new file starts so; an old
// ANSI file is rewritten when a write needs it, every value kept).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/debug_log.h"
#include "platform/profile.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

class Win32ProfileTest : public testing::Test {
 protected:
  // A folder under the temporary one whose name needs UTF-16: a narrow
  // (*A) call anywhere on the way would not find it.
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    folder = temp.Path16() + u"\\Jos\u00e9 \u6771\u4eac \U0001F600";
    ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr));
    file = folder + u"\\settings.ini";
  }

  // The file's bytes as they are on disk.
  std::string Bytes() const {
    std::string bytes;
    const HANDLE handle = CreateFileW(W(file), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(handle);
    return bytes;
  }
  void Put(std::string_view bytes) const {
    const HANDLE handle = CreateFileW(W(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
  }
  // The file's text when it is UTF-16LE with its mark.
  std::optional<std::u16string> Utf16Text() const {
    const std::string bytes = Bytes();
    if (bytes.rfind("\xFF\xFE", 0) != 0 || bytes.size() % 2 != 0) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  }
  std::u16string Read(const std::u16string& section, const std::u16string& key) {
    return profile.GetString(file, section, key, u"<missing>", 100);
  }
  static const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

  TempDir temp;
  std::u16string folder;
  std::u16string file;
  Profile& profile = GetProfile();
};

// Event names become section names; none of these has a form in the ANSI
// code page (1252 under Wine), and a lone surrogate has none anywhere.
const std::u16string kOutsideAnsi[] = {u"evt\u6771\u4eac", std::u16string(u"evt") + char16_t(0xD800),
                                       std::u16string(u"k") + char16_t(0xDC00) + u"x", u"\U0001F600"};

TEST_F(Win32ProfileTest, NewFileIsUtf16SoNamesOutsideTheAnsiCodePageReadBack) {
  ASSERT_TRUE(profile.WriteString(file, u"zr_pgin", u"count", u"1"));
  EXPECT_EQ(Utf16Text(), u"[zr_pgin]\r\ncount=1\r\n");
  for (const std::u16string& name : kOutsideAnsi) {
    ASSERT_TRUE(profile.WriteStrings(file, {{name, u"count", u"3"}, {u"S", name, name}}));
    EXPECT_EQ(Read(name, u"count"), u"3");
    EXPECT_EQ(Read(u"S", name), name);
    ASSERT_TRUE(Utf16Text());
    EXPECT_NE(Utf16Text()->find(u"[" + name + u"]"), std::u16string::npos) << "the section as written";
  }
}

// An existing file in the ANSI code page (or UTF-8 behind its mark, which
// Wine reads as UTF-8): a write that fits leaves its form alone; one that
// does not rewrites it in UTF-16 with every line kept, so each value reads
// as it did before, and the new name is found again.
TEST_F(Win32ProfileTest, ExistingFileTurnsUtf16OnlyWhenAWriteNeedsIt) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"ansi", "; kept\r\n[caf\xE9]\r\nname=\xE9t\xE9\r\n[zr_pgin]\r\ncount=7\r\n"},
      {"utf8 mark", "\xEF\xBB\xBF[caf\xC3\xA9]\r\nname=\xC3\xA9t\xC3\xA9\r\n[zr_pgin]\r\ncount=7\r\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of its own per case: Wine keeps a file's form in memory.
    file = folder + u"\\" + std::u16string(c.name, c.name + std::char_traits<char>::length(c.name)) + u".ini";
    Put(c.bytes);
    const std::u16string before = Read(u"caf\u00e9", u"name");
    const std::u16string count = Read(u"zr_pgin", u"count");
    ASSERT_TRUE(profile.WriteString(file, u"zr_clck", u"count", u"1"));
    EXPECT_FALSE(Utf16Text()) << "every name fits: the file keeps its form";
    EXPECT_EQ(Bytes().substr(0, c.bytes.size()), c.bytes);

    for (const std::u16string& name : kOutsideAnsi) {
      ASSERT_TRUE(profile.WriteString(file, name, u"count", u"2"));
      EXPECT_EQ(Read(name, u"count"), u"2");
    }
    ASSERT_TRUE(Utf16Text());
    EXPECT_EQ(Read(u"caf\u00e9", u"name"), before);
    EXPECT_EQ(Read(u"zr_pgin", u"count"), count);
    EXPECT_EQ(Read(u"zr_clck", u"count"), u"1");
    if (!c.bytes.empty()) {
      EXPECT_EQ(before, u"\u00e9t\u00e9");
    }
    EXPECT_EQ(Utf16Text()->find(u"; kept") == 0, c.bytes.rfind("; kept", 0) == 0) << "other lines stay";
    EXPECT_EQ(GetFileAttributesW(W(file + u".utf16.tmp")), INVALID_FILE_ATTRIBUTES) << "no temporary left";
  }
}

// A file that cannot be rewritten (its temporary's place is taken by a
// folder) or is far larger than a settings file stays as it was; the write
// goes on in the file's own form, and the debug log tells it once a file.
TEST_F(Win32ProfileTest, FileThatIsNotRewrittenKeepsItsFormAndIsToldOnce) {
  struct Case {
    const char16_t* name;
    size_t padding;  // bytes of a comment line after the values
    bool blockTemporary;
  };
  const Case cases[] = {{u"blocked.ini", 0, true}, {u"large.ini", 5 << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    file = folder + u"\\" + c.name;
    const std::string ansi = "[zr_pgin]\r\ncount=7\r\n";
    Put(ansi + (c.padding ? ";" + std::string(c.padding, 'x') + "\r\n" : ""));
    if (c.blockTemporary) {
      ASSERT_TRUE(CreateDirectoryW(W(file + u".utf16.tmp"), nullptr));
    }
    std::vector<std::string> lines;
    debug_log::SetSinkForTesting([&lines](std::string_view line) { lines.emplace_back(line); });
    for (int write = 0; write < 2; ++write) profile.WriteString(file, kOutsideAnsi[0], u"count", u"1");
    debug_log::SetSinkForTesting(nullptr);
    EXPECT_FALSE(Utf16Text());
    EXPECT_EQ(Bytes().substr(0, ansi.size()), ansi);
    EXPECT_EQ(Read(u"zr_pgin", u"count"), u"7");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("could not be rewritten in UTF-16"));
  }
}

TEST_F(Win32ProfileTest, WrittenValuesReadBack) {
  ASSERT_TRUE(profile.WriteStrings(file, {{u"ZrSeq", u"Count", u"42"}, {u"ZrSeq", u"Name", u"\u00e9t\u00e9"},
                                          {u"Other", u"Count", u"-7x"}}));
  EXPECT_EQ(profile.GetInt(file, u"ZrSeq", u"Count", 0), 42);
  EXPECT_EQ(profile.GetInt(file, u"zrseq", u"COUNT", 0), 42);
  EXPECT_EQ(profile.GetString(file, u"ZrSeq", u"Name", u"", 100), u"\u00e9t\u00e9");
  EXPECT_EQ(profile.GetInt(file, u"Other", u"Count", 0), -7);
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.c_str())) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(Win32ProfileTest, LaterWriteReplacesValue) {
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"1"));
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"2"));
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"", 100), u"2");
}

TEST_F(Win32ProfileTest, MissingGivesDefault) {
  EXPECT_EQ(profile.GetInt(file, u"S", u"K", 9), 9);
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"fallback", 100), u"fallback");
  ASSERT_TRUE(profile.WriteString(file, u"S", u"Text", u"abc"));
  EXPECT_EQ(profile.GetInt(file, u"S", u"Text", 5), 0) << "no digits reads as 0, as the system does";
  EXPECT_EQ(profile.GetInt(file, u"S", u"Missing", 5), 5);
}

TEST_F(Win32ProfileTest, LongValueIsCut) {
  ASSERT_TRUE(profile.WriteString(file, u"S", u"K", u"abcdefgh"));
  EXPECT_EQ(profile.GetString(file, u"S", u"K", u"", 3), u"abc");
}

TEST_F(Win32ProfileTest, PathsThatNameNoFileFailWithoutWriting) {
  using namespace std::string_literals;
  EXPECT_FALSE(profile.WriteString(u"", u"S", u"K", u"v"));
  EXPECT_FALSE(profile.WriteString(file + u"\0tail"s, u"S", u"K", u"v"));
  EXPECT_FALSE(profile.WriteString(folder + u"\\missing\\x.ini", u"S", u"K", u"v"));
  EXPECT_EQ(profile.GetInt(file + u"\0tail"s, u"S", u"K", 3), 3);
  EXPECT_EQ(GetFileAttributesW(reinterpret_cast<const wchar_t*>(file.c_str())), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace platform
