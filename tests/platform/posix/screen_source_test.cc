// The X screen source against X servers of our own on abstract sockets: a
// silent one (accepts, never answers), one that describes only half a
// screen, and a well-behaved one; and the X11 byte layouts it parses.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/posix/system_info_sources.h"
#include "platform/posix/x11_protocol.h"
#include "platform/testing/scoped_install.h"
#include "platform/testing/virtual_clock.h"

namespace {

using platform::posix::ScreenSource;
using platform::posix::ScreenValues;

// `width` bytes of `value`, little-endian; bytes past the fourth are 0.
void Put(std::string& out, uint32_t value, size_t width) {
  // Put(out, 500, 2) writes F4 01, as 500 is 0x1F4. The test on i also avoids shifting a 32-bit
  // value by 32 or more, which is undefined.
  for (size_t i = 0; i < width; ++i)
    out.push_back(static_cast<char>(i < 4 ? (value >> (8 * i)) & 0xFF : 0));
}

// A successful setup answer with one format, the given screens, each with
// one depth of one visual.
struct ScreenShape {
  // The fields that vary between tests; SetupAnswer() fills in the rest of a screen with fixed
  // values.
  uint32_t root;
  uint16_t width, height, heightMm;
};
// The body is built first because the 8-byte header in front of it states its length in 4-byte
// units. The fixed part takes 48 bytes and a screen 72, so one screen gives a body of 120 bytes, a
// stated length of 30 and an answer of 128 bytes. MalformedSetupAnswersGiveNoScreen patches bytes
// by offset and depends on this layout.
std::string SetupAnswer(const std::vector<ScreenShape>& screens) {
  std::string body;
  Put(body, 0, 16);                  // release, id base, id mask, motion buffer
  Put(body, 5, 2);                   // vendor length
  Put(body, 0xFFFF, 2);              // maximum request length
  Put(body, static_cast<uint32_t>(screens.size()), 1);
  Put(body, 1, 1);                   // formats
  Put(body, 0, 10);                  // byte orders, scanline, keycodes, unused
  body += "Corva";
  // The vendor text has 5 bytes and is padded to 8, the next multiple of 4.
  body.resize(body.size() + 3, '\0');  // vendor padding
  Put(body, 24, 8);                  // one format
  for (const ScreenShape& s : screens) {
    Put(body, s.root, 4);
    Put(body, 0, 16);
    Put(body, s.width, 2);
    Put(body, s.height, 2);
    Put(body, 500, 2);
    Put(body, s.heightMm, 2);
    Put(body, 0, 4 + 4 + 3);
    Put(body, 1, 1);                 // one depth
    Put(body, 24, 1);
    Put(body, 0, 1);
    Put(body, 1, 2);                 // one visual
    Put(body, 0, 4 + 24);
  }
  std::string answer;
  // Header: status 1 for success, an unused byte, protocol version 11.0, then the length of the
  // body.
  Put(answer, 1, 1);
  Put(answer, 0, 1);
  Put(answer, 11, 2);
  Put(answer, 0, 2);
  Put(answer, static_cast<uint32_t>(body.size() / 4), 2);
  return answer + body;
}

// A 32-byte header followed by the text, padded to a multiple of 4. For the 11 bytes of "Xft.dpi:
// 96" the reply length is 3 units (12 bytes), while the value length at offset 16 stays 11, so a
// reader can leave out the padding.
std::string PropertyReply(const std::string& text) {
  std::string reply;
  Put(reply, 1, 1);
  Put(reply, 8, 1);
  Put(reply, 1, 2);
  const size_t padded = (text.size() + 3) / 4 * 4;
  Put(reply, static_cast<uint32_t>(padded / 4), 4);
  Put(reply, 31, 4);
  Put(reply, 0, 4);
  Put(reply, static_cast<uint32_t>(text.size()), 4);
  Put(reply, 0, 12);
  reply += text;
  reply.resize(32 + padded, '\0');
  return reply;
}

// An X server on a free display number, listening on the abstract socket
// the source tries first. `answer` is what it writes after reading the
// setup request (nothing: silent); `property` after the next request.
class OwnXServer {
 public:
  // The search starts at a number derived from the process id, so that test processes running side
  // by side seldom compete for one. The break skips the increment, which leaves number_ at the
  // display that was bound.
  OwnXServer(std::string answer, std::string property, int delayMs = 0)
      : answer_(std::move(answer)), property_(std::move(property)), delayMs_(delayMs) {
    for (number_ = 600 + getpid() % 200; number_ < 1000 && listener_ < 0; ++number_) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number_);
      // The leading zero byte of sun_path makes the name abstract, so no file is created. Such
      // names are not terminated: `length` must end exactly after the path, or the zero bytes
      // behind it would become part of the name.
      std::memcpy(address.sun_path + 1, path.data(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
        listener_ = fd;
        break;
      }
      close(fd);
    }
    name_ = ":" + std::to_string(number_);
    // Without an answer no thread runs. Clients can still connect, because the kernel completes
    // connections into the listen queue, and then they hear nothing. The thread starts last, when
    // the members it uses are set.
    if (!answer_.empty()) thread_ = std::thread([this] { Serve(); });
  }
  ~OwnXServer() {
    // The order matters: shutdown() makes the blocked accept() fail, which ends Serve(); the join
    // waits for that; only then is the descriptor closed, so the thread cannot use a number that
    // has been given to something else.
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  const char* name() const { return name_.c_str(); }

 private:
  // Serves one client at a time until accept() fails. Whatever arrives first is taken as the setup
  // request and its content is not checked.
  void Serve() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      char request[512];
      if (recv(client, request, sizeof request, 0) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        // MSG_NOSIGNAL matters because a client that has given up closes its end, and SIGPIPE
        // would then kill the test program.
        send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        // A GetProperty request is 24 bytes long; MSG_WAITALL collects it whole even if it arrives
        // in pieces.
        if (!property_.empty() && recv(client, request, 24, MSG_WAITALL) == 24)
          send(client, property_.data(), property_.size(), MSG_NOSIGNAL);
      }
      close(client);
    }
  }

  std::string answer_, property_;
  int delayMs_ = 0;  // before the setup answer
  int number_ = 0;
  int listener_ = -1;
  std::string name_;
  std::thread thread_;
};

class ScreenSourceTest : public ::testing::Test {
 protected:
  // The back-off follows this clock, which moves when a test advances it, while the waits for a
  // display take real time. `clock` is declared first because clockInstalled refers to it and must
  // be destroyed before it.
  platform::VirtualClock clock;
  platform::ScopedClock clockInstalled{clock};
};

constexpr int kLimitMs = 40;

// The first question waits for the silent display; the retries that the
// back-off allows run on their own thread and keep no caller waiting.
TEST_F(ScreenSourceTest, SilentDisplayCostsTheLimitOnceThenBacksOff) {
  OwnXServer silent("", "");
  ScreenSource source(kLimitMs);
  const auto start = std::chrono::steady_clock::now();
  const ScreenValues values = source.Read(silent.name());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(values.width, 0);
  EXPECT_EQ(values.height, 0);
  // The lower bound shows that the question really waited for the limit; the extra second above it
  // allows for a busy machine.
  EXPECT_GE(waited, std::chrono::milliseconds(kLimitMs));
  EXPECT_LT(waited, std::chrono::milliseconds(kLimitMs + 1000));
  // Virtual time: 1 s, then 2 s, then 4 s between attempts.
  const std::pair<uint32_t, int> steps[] = {{0, 1},    {999, 1},  {1, 2},   {1999, 2},
                                            {1, 3},    {3999, 3}, {1, 4}};
  // Each pair advances the clock and gives the total of attempts expected afterwards. 999 ms after
  // the first failure there is still one attempt, 1 ms more brings the second; then 1999 + 1
  // brings the third and 3999 + 1 the fourth.
  for (const auto& [advance, attempts] : steps) {
    clock.Advance(advance);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(source.Read(silent.name()).width, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kLimitMs))
        << "a retry keeps nobody waiting";
    // Lets the retry finish before the next step moves the clock, so that its failure is timed
    // from the current moment.
    EXPECT_TRUE(source.WaitUntilIdle(kLimitMs + 1000));
    EXPECT_EQ(source.Attempts(), attempts) << "after " << advance << " ms more";
  }
}

// A display slower than the first question's wait is not waited for: its
// answer, within the query's limit, serves the next question.
TEST_F(ScreenSourceTest, TheFirstQuestionWaitsOnlyItsFirstWait) {
  constexpr int kAnswerAfterMs = 400;
  OwnXServer slow(SetupAnswer({{0x100, 1920, 1080, 286}}), PropertyReply(""), kAnswerAfterMs);
  // The query may take 5000 ms, but the first question waits only 20 ms for it. The answer at 400
  // ms lies between the two.
  ScreenSource source(5000, 20);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(source.Read(slow.name()).width, 0) << "not answered yet";
  EXPECT_EQ(source.Read(slow.name()).width, 0) << "nor asked twice";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kAnswerAfterMs));
  ASSERT_TRUE(source.WaitUntilIdle(5000));
  const ScreenValues found = source.Read(slow.name());
  EXPECT_EQ(found.width, 1920);
  EXPECT_EQ(found.height, 1080);
  // The second question joined the query under way, and the third was served from its result, so
  // neither started another.
  EXPECT_EQ(source.Attempts(), 1) << "the first query answered";
}

// A host that names another silent display at every question: each first
// question waits its first wait only, and the queries of names left behind
// keep nobody waiting.
TEST_F(ScreenSourceTest, ADisplayNameThatKeepsChangingCostsOnlyFirstWaits) {
  OwnXServer first("", ""), second("", ""), third("", "");
  ScreenSource source(1000, 20);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) {
    // The three names take turns, so each question names a different display from the one before.
    // A name that returns is asked again at once, which makes six attempts for six questions.
    const OwnXServer& silent = i % 3 == 0 ? first : i % 3 == 1 ? second : third;
    EXPECT_EQ(source.Read(silent.name()).width, 0);
  }
  // Six first waits of 20 ms come to about 120 ms, whereas a single full query would take the
  // whole 1000 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000))
      << "six first waits, not one query's limit";
  EXPECT_EQ(source.Attempts(), 6);
  EXPECT_TRUE(source.WaitUntilIdle(5000));
}

// A display that comes up after the first question failed is found by the
// next retry, and the question after that one gets its answer.
TEST_F(ScreenSourceTest, ARetryFindsADisplayThatCameUpLater) {
  std::string name;
  {
    // The probe finds a free display number and gives it up at the end of the block. The server
    // below starts its search at the same number, so it normally gets the same name; if another
    // process was quicker, the test is skipped.
    OwnXServer probe("", "");
    name = probe.name();
  }
  ScreenSource source(kLimitMs);
  EXPECT_EQ(source.Read(name.c_str()).width, 0) << "nobody listens yet";
  OwnXServer server(SetupAnswer({{0x100, 1920, 1080, 286}}), PropertyReply(""));
  if (server.name() != name) GTEST_SKIP() << "another process took display " << name;
  // 1000 ms is the first back-off step, so the next question starts the retry. That question still
  // returns 0, and the one after WaitUntilIdle() sees the result.
  clock.Advance(1000);
  EXPECT_EQ(source.Read(name.c_str()).width, 0) << "the retry runs on its own";
  EXPECT_TRUE(source.WaitUntilIdle(5000));
  const ScreenValues found = source.Read(name.c_str());
  EXPECT_EQ(found.width, 1920);
  EXPECT_EQ(found.height, 1080);
  EXPECT_EQ(source.Attempts(), 2);
}

TEST_F(ScreenSourceTest, BackOffGrowsToAMinuteAndANewDisplayNameIsAskedAtOnce) {
  ScreenSource source(kLimitMs);
  const char* refused = ":999";  // no server: refused at once
  source.Read(refused);
  int attempts = 1;
  // The wait doubles up to 32000 ms; the next step would be 64000 and is held at 60000, and the
  // second 60000 shows that it stays there. Each round asks 1 ms too early, then exactly on time.
  for (uint32_t wait : {1000u, 2000u, 4000u, 8000u, 16000u, 32000u, 60000u, 60000u}) {
    clock.Advance(wait - 1);
    source.Read(refused);
    EXPECT_EQ(source.Attempts(), attempts) << "before " << wait << " ms";
    clock.Advance(1);
    source.Read(refused);
    EXPECT_EQ(source.Attempts(), ++attempts) << "after " << wait << " ms";
    EXPECT_TRUE(source.WaitUntilIdle(5000));
  }
  // No time has passed since the last failure, so this attempt shows that the back-off belongs to
  // the display name.
  source.Read(":998");
  EXPECT_EQ(source.Attempts(), attempts + 1) << "another display is asked at once";
  source.Read(nullptr);
  EXPECT_EQ(source.Attempts(), attempts + 1) << "no display is asked nothing";
}

TEST_F(ScreenSourceTest, AnUnavailableDisplayIsToldOnceWithTheRemedy) {
  std::vector<std::string> lines;
  platform::debug_log::SetSinkForTesting([&lines](std::string_view line) { lines.emplace_back(line); });
  OwnXServer silent("", "");
  ScreenSource source(kLimitMs);
  for (int i = 0; i < 3; ++i) source.Read(nullptr);
  // Advancing 60000 ms, the longest back-off, lets each question try again, and still the silent
  // display may add only one line.
  for (int i = 0; i < 3; ++i) {
    source.Read(silent.name());
    clock.Advance(60000);
  }
  // The sink refers to the local `lines`, so it is removed before the assertions, the first of
  // which can leave the test early.
  platform::debug_log::SetSinkForTesting(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("DISPLAY is not set"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(silent.name()), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("check DISPLAY and XAUTHORITY"), std::string::npos) << lines[1];
}

TEST_F(ScreenSourceTest, AnswersFromOneSetup) {
  struct Row {
    const char* name;
    std::vector<ScreenShape> screens;
    std::string resources;
    const char* suffix;
    ScreenValues expected;
  };
  // Without Xft.dpi the value comes from the height: 1080 * 25.4 / 286 is 95.9, rounded to 96, and
  // 1440 * 25.4 / 381 is 96. A height of 0 voids the width too. ".1" picks the second screen, and
  // ".3" names one that the answer does not list.
  const Row rows[] = {
      {"size and Xft.dpi", {{0x100, 1920, 1080, 286}}, "Xft.dpi:\t144\n", "", {1920, 1080, 144}},
      {"dpi from millimetres", {{0x100, 1920, 1080, 286}}, "", "", {1920, 1080, 96}},
      {"half a screen is no screen", {{0x100, 1920, 0, 286}}, "", "", {0, 0, 0}},
      {"second screen by name", {{0x100, 800, 600, 0}, {0x200, 2560, 1440, 381}}, "", ".1",
       {2560, 1440, 96}},
      {"missing screen", {{0x100, 800, 600, 0}}, "", ".3", {0, 0, 0}},
  };
  for (const Row& row : rows) {
    // PropertyReply("") is still a 32-byte reply, so the server answers the property request even
    // in rows without resources.
    OwnXServer server(SetupAnswer(row.screens), PropertyReply(row.resources));
    ScreenSource source(1000);
    const ScreenValues values = source.Read((std::string(server.name()) + row.suffix).c_str());
    EXPECT_EQ(values.width, row.expected.width) << row.name;
    EXPECT_EQ(values.height, row.expected.height) << row.name;
    EXPECT_EQ(values.dpiY, row.expected.dpiY) << row.name;
  }
}

TEST(X11Protocol, DisplayNames) {
  struct Row {
    const char* text;
    bool parsed;
    bool local;
    const char* host;
    int number, screen;
  };
  // An empty host, "unix" and "unix/" mean the local socket and leave `host` empty; "localhost"
  // does not count as local. A "tcp/" prefix is removed. The screen defaults to 0, but a dot must
  // be followed by a number, and a display number too large for an int is refused.
  const Row rows[] = {
      {":0", true, true, "", 0, 0},          {":1.2", true, true, "", 1, 2},
      {"unix:3", true, true, "", 3, 0},      {"localhost:10.0", true, false, "localhost", 10, 0},
      {"tcp/10.0.0.2:1", true, false, "10.0.0.2", 1, 0},
      {"unix/:4", true, true, "", 4, 0},     {"", false, false, "", 0, 0},
      {"0", false, false, "", 0, 0},         {":", false, false, "", 0, 0},
      {":x", false, false, "", 0, 0},        {":1.", false, false, "", 0, 0},
      {":-1", false, false, "", 0, 0},       {"host::0", false, false, "", 0, 0},
      {"bogus/host:0", false, false, "", 0, 0},
      {":99999999999", false, false, "", 0, 0},
  };
  for (const Row& row : rows) {
    const auto name = platform::x11::ParseDisplayName(row.text);
    ASSERT_EQ(name.has_value(), row.parsed) << row.text;
    if (!name) continue;
    EXPECT_EQ(name->local, row.local) << row.text;
    EXPECT_EQ(name->host, row.host) << row.text;
    EXPECT_EQ(name->number, row.number) << row.text;
    EXPECT_EQ(name->screen, row.screen) << row.text;
  }
}

// Builds one entry of an Xauthority file. Its numbers are big-endian, unlike those Put() writes:
// family 256 becomes 01 00, and the field "0" becomes 00 01 30.
std::string AuthEntry(uint16_t family, const std::string& address, const std::string& number,
                      const std::string& name, const std::string& data) {
  std::string out;
  auto field = [&out](const std::string& text) {
    out.push_back(static_cast<char>(text.size() >> 8));
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out += text;
  };
  out.push_back(static_cast<char>(family >> 8));
  out.push_back(static_cast<char>(family & 0xFF));
  field(address);
  field(number);
  field(name);
  field(data);
  return out;
}

TEST(X11Protocol, CookieOfTheDisplay) {
  // The order of the entries is part of the test. For display 0 on "desk" the lookup must pass
  // over another host, another display number and another scheme before it reaches "zero". Family
  // 0 holds an IPv4 address as four raw bytes, and family 65535 with an empty number matches
  // whatever the others do not.
  const std::string file = AuthEntry(256, "other", "0", "MIT-MAGIC-COOKIE-1", "x") +
                           AuthEntry(256, "desk", "1", "MIT-MAGIC-COOKIE-1", "one") +
                           AuthEntry(256, "desk", "0", "XDM-AUTHORIZATION-1", "des") +
                           AuthEntry(256, "desk", "0", "MIT-MAGIC-COOKIE-1", "zero") +
                           AuthEntry(0, std::string("\x7f\0\0\x01", 4), "10", "MIT-MAGIC-COOKIE-1", "tcp") +
                           AuthEntry(65535, "", "", "MIT-MAGIC-COOKIE-1", "wild");
  using platform::x11::FindCookie;
  EXPECT_EQ(FindCookie(file, 0, "desk", "").data, "zero");
  EXPECT_EQ(FindCookie(file, 1, "desk", "").data, "one");
  EXPECT_EQ(FindCookie(file, 10, "laptop", std::string("\x7f\0\0\x01", 4)).data, "tcp");
  EXPECT_EQ(FindCookie(file, 7, "laptop", "").data, "wild");
  // Removing 3 bytes leaves one byte of "wild" behind a length of 4.
  EXPECT_EQ(FindCookie(file.substr(0, file.size() - 3), 7, "laptop", "").data, "")
      << "a cut entry is not read";
  EXPECT_EQ(FindCookie("", 0, "desk", "").name, "");
}

TEST(X11Protocol, MalformedSetupAnswersGiveNoScreen) {
  const std::string good = SetupAnswer({{0x100, 1920, 1080, 286}});
  ASSERT_TRUE(platform::x11::ScreenOfSetup(good, 0));
  // Tries each shorter prefix, from 0 to 127 of the 128 bytes, so a cut inside any field must be
  // noticed.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(platform::x11::ScreenOfSetup(good.substr(0, cut), 0)) << cut;
  std::string refused = good;
  refused[0] = 0;
  EXPECT_FALSE(platform::x11::ScreenOfSetup(refused, 0));
  std::string manyDepths = good;
  // Counted from the end: the 24-byte visual, the 8-byte depth header, then the last byte of the
  // screen's fixed part. The false count of 255 does no harm because no later screen has to be
  // reached past these depths.
  manyDepths[good.size() - 24 - 8 - 1] = '\xff';  // the depth count of the only screen
  EXPECT_TRUE(platform::x11::ScreenOfSetup(manyDepths, 0)) << "the screen itself is whole";
  std::string manyScreens = good;
  // Offset 28 is the screen count: 8 header bytes plus 20 body bytes before it. The answer now
  // claims two screens but holds one, so asking for the second must fail.
  manyScreens[28] = 2;
  EXPECT_FALSE(platform::x11::ScreenOfSetup(manyScreens, 1));
  EXPECT_EQ(platform::x11::ResourceText(PropertyReply("Xft.dpi: 96")), "Xft.dpi: 96");
  std::string lying = PropertyReply("Xft.dpi: 96");
  // The value length now says 127 where 11 bytes of text follow, so the text is rejected instead
  // of being read past its end.
  lying[16] = '\x7f';
  EXPECT_EQ(platform::x11::ResourceText(lying), "");
}

}  // namespace
