// The file-backed profile on real files: defaults, edits that keep the
// rest of the file, and failures that leave the old file whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <fcntl.h>
#include <sys/time.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/debug_log.h"
#include "platform/profile.h"
#include "platform/testing/temp_dir.h"
#include "platform/text.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Runs the profile against real files in a temporary folder that belongs to the single test. Put
// and Read go around the profile and handle raw bytes, so a test can prepare content, act through
// the profile and compare exactly what is on disk. Names lists the folder afterwards, which shows
// leftover temporaries as well as files that should not have been created. Further tests cover odd
// files at the path, changes made behind the profile's back, and several threads at once.
class FileProfileTest : public testing::Test {
 protected:
  std::u16string Path(const std::string& name = "cfg.ini") { return Utf8ToUtf16(dir_.Join(name)); }
  void Put(const std::string& text, const std::string& name = "cfg.ini") {
    // Truncates and rewrites an existing file in place, so the inode stays the same, unlike with a
    // replacement by rename.
    std::ofstream(dir_.Join(name), std::ios::binary) << text;
  }
  // A missing file reads as empty text, so a test that cares about existence has to check Names
  // too.
  std::string Read(const std::string& name = "cfg.ini") {
    std::ifstream in(dir_.Join(name), std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Hidden names are listed apart from the two directory entries, because a leftover temporary
  // starts with a dot. The order is whatever readdir gives, so a test that expects several names
  // sorts them first.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    DIR* folder = opendir(dir_.Path().c_str());
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.' || std::string(entry->d_name).size() > 2) names.push_back(entry->d_name);
    closedir(folder);
    std::erase(names, "..");
    return names;
  }

  TempDir dir_;
  Profile& profile_ = GetProfile();
};

TEST_F(FileProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", 7), 7);
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"k", u"d", 259), u"d");
  Put("[s]\nk=12\n");
  EXPECT_EQ(profile_.GetInt(Path(), u"t", u"k", 7), 7);
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"x", 7), 7);
  // Section and key names match regardless of case.
  EXPECT_EQ(profile_.GetInt(Path(), u"S", u"K", 7), 12);
}

TEST_F(FileProfileTest, ValueThatIsNoNumberGivesTheDefault) {
  // A number is read from the start of the value and ends at the first character that does not
  // fit: -3x gives -3, while abc has no number at all and yields the default.
  Put("[s]\nk=abc\nn=-3x\n");
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", 5), 5);
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"n", 5), -3);
}

TEST_F(FileProfileTest, StringsAreCutToTheLimit) {
  Put("[s]\nk=" + std::string(300, 'a') + "\n");
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"k", u"", 258), std::u16string(258, u'a'));
  // The limit applies to the default as well: four units of "long default" are "long".
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"x", u"long default", 4), u"long");
}

TEST_F(FileProfileTest, EmptyOrNulPathNamesNoFile) {
  EXPECT_EQ(profile_.GetInt(u"", u"s", u"k", 3), 3);
  EXPECT_EQ(profile_.GetString(u"", u"s", u"k", u"d", 10), u"d");
  EXPECT_FALSE(profile_.WriteString(u"", u"s", u"k", u"v"));
  // The s suffix keeps the NUL and the x in the path. Cut at the NUL the path would name cfg.ini,
  // and the write would wrongly create that file; the empty folder below rules this out.
  EXPECT_FALSE(profile_.WriteString(Path() + u"\0x"s, u"s", u"k", u"v"));
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileProfileTest, WriteCreatesTheFileAndReadsBack) {
  EXPECT_TRUE(profile_.WriteString(Path(), u"zr_pgin", u"count", u"41"));
  EXPECT_EQ(Read(), "[zr_pgin]\ncount=41\n");
  EXPECT_EQ(profile_.GetInt(Path(), u"zr_pgin", u"count", 0), 41);
  EXPECT_EQ(profile_.GetString(Path(), u"zr_pgin", u"count", u"", 259), u"41");
}

TEST_F(FileProfileTest, SeveralWritesAreOneReplacementKeepingOtherLines) {
  // A byte order mark, CRLF line ends and a last line without any line end. The edit has to keep
  // the first two and end the last line before it can append a section.
  Put("\xEF\xBB\xBF; settings\r\n[zr_jw_spy_tool]\r\nswitch=1\r\n[zr_pgin]\r\ncount=3");
  // The same key appears twice in one call, and the later entry wins: count ends as 5, on its old
  // line.
  EXPECT_TRUE(profile_.WriteStrings(Path(), {{u"zr_pgin", u"count", u"4"},
                                             {u"seq_time", u"timestamp", u"1767225600000"},
                                             {u"zr_pgin", u"count", u"5"}}));
  EXPECT_EQ(Read(),
            "\xEF\xBB\xBF; settings\r\n[zr_jw_spy_tool]\r\nswitch=1\r\n[zr_pgin]\r\ncount=5\r\n"
            "[seq_time]\r\ntimestamp=1767225600000\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"cfg.ini"});
}

TEST_F(FileProfileTest, UnwritableEntryChangesNothing) {
  Put("[s]\nk=1\n");
  // The line break in the second value would start a section of its own if it were written out.
  // One such entry refuses the whole call, so the valid first entry must not reach the file
  // either.
  EXPECT_FALSE(profile_.WriteStrings(Path(), {{u"s", u"k", u"2"}, {u"s", u"k", u"x\n[t]"}}));
  EXPECT_EQ(Read(), "[s]\nk=1\n");
}

TEST_F(FileProfileTest, NoEntriesTouchNothing) {
  EXPECT_TRUE(profile_.WriteStrings(Path(), {}));
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileProfileTest, MissingFolderFailsAndLeavesNothing) {
  // The parent folder is not created on the way.
  EXPECT_FALSE(profile_.WriteString(Path("no/cfg.ini"), u"s", u"k", u"v"));
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileProfileTest, ADirectoryInTheWayIsNotReplaced) {
  ASSERT_EQ(mkdir(dir_.Join("cfg.ini").c_str(), 0700), 0);
  // The file inside makes the directory non-empty and shows afterwards that its contents were left
  // alone.
  Put("keep", "cfg.ini/inner");
  EXPECT_FALSE(profile_.WriteString(Path(), u"s", u"k", u"v"));
  EXPECT_EQ(Read("cfg.ini/inner"), "keep");
  EXPECT_EQ(Names(), std::vector<std::string>{"cfg.ini"});
}

// A file-size limit makes every write beyond it fail, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the code under test can handle.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the soft
    // one again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handler; the other way round, a write in between could
    // end the process.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(FileProfileTest, FullDiskKeepsTheOldFileWhole) {
  Put("[s]\nother=1\nk=old\n");
  {
    // The old file has 18 bytes and the new one would need 115, so the write fails partway. The
    // limit holds for the whole process, hence the block that ends it before anything else is
    // written.
    FileSizeLimit limit(32);
    EXPECT_FALSE(profile_.WriteString(Path(), u"s", u"k", std::u16string(100, u'v')));
  }
  EXPECT_EQ(Read(), "[s]\nother=1\nk=old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"cfg.ini"});
}

TEST_F(FileProfileTest, PermissionsAndSymbolicLinksSurvive) {
  Put("[s]\nk=1\n", "real.ini");
  // Set with chmod, since a mode given at creation is reduced by the umask. The edited file must
  // carry this mode on.
  ASSERT_EQ(chmod(dir_.Join("real.ini").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.ini", dir_.Join("link.ini").c_str()), 0);
  EXPECT_TRUE(profile_.WriteString(Path("link.ini"), u"s", u"k", u"2"));
  struct stat info {};
  // lstat looks at the link itself, to show that the write went through it and did not put a
  // regular file in its place; stat below follows a link to its target.
  ASSERT_EQ(lstat(dir_.Join("link.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Read("real.ini"), "[s]\nk=2\n");
  ASSERT_EQ(stat(dir_.Join("real.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileProfileTest, HostileContentReadsAndSurvivesTheNextWrite) {
  const std::string big(2 << 20, 'z');
  const std::string text = "\xEF\xBB\xBF[s]\r\nnul=a\0b\r\nbad=\xC0\xFF\r\nbig="s + big + "\r\n[t]\nk=1";
  Put(text);
  // Each of the two invalid bytes becomes one replacement character in the text that is returned.
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"bad", u"", 259), u"\xFFFD\xFFFD");
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"nul", u"", 259), u"a\0b"s);
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"big", u"", 3), u"zzz");
  // Only the final 1 may turn into 2. The NUL, the invalid bytes and the mixed line ends must come
  // back as the bytes they were and not in decoded form, and the last line still gets no line end.
  EXPECT_TRUE(profile_.WriteString(Path(), u"t", u"k", u"2"));
  // Compared as a flag: a failure must not print megabytes.
  EXPECT_TRUE(Read() == text.substr(0, text.size() - 1) + "2");
}

// What stands at the path when it is no settings file; `make` builds it.
struct OddFileCase {
  const char* name;
  // Returns whether the object could be made. As a plain function pointer it takes only lambdas
  // without captures.
  bool (*make)(const std::string& path);
};

class OddFileTest : public FileProfileTest, public testing::WithParamInterface<OddFileCase> {
 protected:
  // The sink refers to a local of the test body. TearDown also runs after a failed ASSERT has left
  // the body early, so the reference is not kept into the next test.
  void TearDown() override { debug_log::SetSinkForTesting(nullptr); }
};

// Neither read (a FIFO would block the worker in open forever, a device
// would be read without end) nor replaced; told once in the debug log.
TEST_P(OddFileTest, IsNeitherReadNorReplacedAndToldOnce) {
  const std::string path = dir_.Join("cfg.ini");
  ASSERT_TRUE(GetParam().make(path));
  struct stat before {};
  // lstat, because in one case a symbolic link stands at the path and the link itself has to
  // remain.
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  std::vector<std::string> lines;
  debug_log::SetSinkForTesting([&lines](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", -1), -1);
  EXPECT_EQ(profile_.GetString(Path(), u"s", u"k", u"d", 259), u"d");
  EXPECT_FALSE(profile_.WriteString(Path(), u"s", u"k", u"1"));
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", -1), -1);
  // Four calls, two of them the same question, leave a single line in the log.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path), std::string::npos);
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  // A replacement would bring a new inode; an unchanged mode and size further show that the object
  // was not altered in place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(Names(), std::vector<std::string>{"cfg.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFileTest,
    testing::Values(
        OddFileCase{"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
        OddFileCase{"LinkToEndlessDevice",
                    [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
        OddFileCase{"Socket",
                    [](const std::string& path) { return mknod(path.c_str(), S_IFSOCK | 0600, 0) == 0; }},
        OddFileCase{"OverSixteenMebibytes",
                    [](const std::string& path) {
                      const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
                      // One byte above 16 MiB, 16777217 in all. ftruncate sets the size without
                      // writing data, so the case costs hardly any disk space or time.
                      const bool sized = fd >= 0 && ftruncate(fd, (16 << 20) + 1) == 0;
                      if (fd >= 0) close(fd);
                      return sized;
                    }}),
    [](const testing::TestParamInfo<OddFileCase>& info) { return std::string(info.param.name); });

TEST_F(FileProfileTest, SixteenMebibytesAreStillRead) {
  // The text before the filler has 9 bytes, so the file comes to 16777215, one byte under 16 MiB.
  // The filler is a comment line and leaves the key intact.
  Put("[s]\nk=7\n;" + std::string((16 << 20) - 10, 'x'));
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", 0), 7);
}

// Reads reuse the parsed file; a change in place right after a read, of the
// same size and within the same time stamp tick, must still be seen.
TEST_F(FileProfileTest, ChangesRightAfterAReadAreSeen) {
  for (int round = 0; round < 50; ++round) {
    // The remainder keeps the value to one digit, so the size is the same in each round and cannot
    // give the change away.
    Put("[s]\nk=" + std::to_string(round % 10) + "\n");
    ASSERT_EQ(profile_.GetInt(Path(), u"s", u"k", -1), round % 10) << "round " << round;
    ASSERT_EQ(profile_.GetInt(Path(), u"s", u"k", -1), round % 10) << "round " << round;
  }
  // After a write of its own the profile may hold what it wrote. The edit that follows has the
  // same size and must still win over it.
  ASSERT_TRUE(profile_.WriteString(Path(), u"s", u"k", u"x"));
  Put("[s]\nk=5\n");
  EXPECT_EQ(profile_.GetInt(Path(), u"s", u"k", -1), 5);
}

// Only temporaries of this file's own name pattern, owned by us, regular,
// and older than a minute go.
TEST_F(FileProfileTest, StaleTemporariesOfTheFileAreRemoved) {
  Put("[s]\nk=1\n");
  auto age = [this](const std::string& name, int seconds) {
    const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimes(dir_.Join(name).c_str(), then), 0) << name;
  };
  // The first two names are the ones to go. The others each miss one condition: too young, seven
  // characters in the suffix, a hyphen in it, another file's name, or no leading dot.
  for (const char* name : {".cfg.ini.AbC123", ".cfg.ini.zz99ZZ", ".cfg.ini.Fresh1", ".cfg.ini.Long777",
                           ".cfg.ini.ab-123", ".other.ini.AbC123", "cfg.ini.AbC123"})
    Put("partial", name);
  ASSERT_EQ(mkdir(dir_.Join(".cfg.ini.Dir123").c_str(), 0700), 0);
  // Ageing comes after the files are written, since writing sets the time anew. The directory is
  // aged too, so that only its type can save it.
  for (const char* name : {".cfg.ini.AbC123", ".cfg.ini.zz99ZZ", ".cfg.ini.Long777", ".cfg.ini.ab-123",
                           ".other.ini.AbC123", "cfg.ini.AbC123", ".cfg.ini.Dir123"})
    age(name, 120);
  age(".cfg.ini.Fresh1", 30);
  profile_.RemoveStaleTemporaries(Path());
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".cfg.ini.Dir123", ".cfg.ini.Fresh1", ".cfg.ini.Long777",
                                             ".cfg.ini.ab-123", ".other.ini.AbC123", "cfg.ini",
                                             "cfg.ini.AbC123"}));
  EXPECT_EQ(Read(), "[s]\nk=1\n");
}

// Readers share the parsed file while a writer edits its own copy: a reader
// sees each written value or a later one, never an older one or a mix.
TEST_F(FileProfileTest, ReadsDuringWritesNeverGoBack) {
  constexpr int kWrites = 200;
  std::thread writer([this] {
    for (int i = 1; i <= kWrites; ++i) {
      const std::u16string value = Utf8ToUtf16(std::to_string(i));
      // Both keys go out in one call, so a reader must never find them torn apart within one
      // version of the file.
      ASSERT_TRUE(profile_.WriteStrings(Path(), {{u"a", u"k", value}, {u"b", u"k", value}}));
    }
  });
  int seen = 0;
  while (seen < kWrites) {
    // Reading b before a is what makes the second check valid: a write may fall between the two
    // reads, and then a is newer. In the other order a correct profile could give b greater than
    // a.
    const int b = profile_.GetInt(Path(), u"b", u"k", 0);
    const int a = profile_.GetInt(Path(), u"a", u"k", 0);
    ASSERT_GE(b, seen);
    ASSERT_GE(a, b);
    seen = b;
  }
  writer.join();
}

TEST_F(FileProfileTest, WritesFromTwoThreadsKeepEachOthersKeys) {
  // Each write reads the file, edits it and puts it back. If two such edits overlapped without a
  // lock, the later would drop the other's key, and one of the 16 checks below would find 0.
  auto writer = [this](std::u16string section) {
    for (int i = 0; i < 8; ++i)
      profile_.WriteString(Path(), section, u"k" + Utf8ToUtf16(std::to_string(i)), u"1");
  };
  std::thread a(writer, u"a");
  std::thread b(writer, u"b");
  a.join();
  b.join();
  for (int i = 0; i < 8; ++i) {
    const std::u16string key = u"k" + Utf8ToUtf16(std::to_string(i));
    EXPECT_EQ(profile_.GetInt(Path(), u"a", key, 0), 1);
    EXPECT_EQ(profile_.GetInt(Path(), u"b", key, 0), 1);
  }
}

}  // namespace
}  // namespace platform
