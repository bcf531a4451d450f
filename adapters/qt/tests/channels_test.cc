// The ready channels: JSON lines in a file, and the inspection copy as a
// datagram to an inspector of the same user, framed and encoded as
// tallyhawk/monitor.h says; an absent or unsafe inspector costs nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <map>
#include <string>

#include "platform/testing/temp_dir.h"
#include "tallyhawk/monitor.h"
#include "tallyhawk/qt/channels.h"

namespace tallyhawk::qt::testing {
namespace {

// A key/value set over a std::map, as the reporter hands one to Report.
class MapIterable final : public IIterable {
 public:
  // The map sorts the pairs by key, so a reader meets them in alphabetical order whatever order a
  // test lists them in; the exact text expected from the inspection channel relies on this.
  explicit MapIterable(std::map<std::string, std::string> pairs) : pairs_(std::move(pairs)) {}
  // Does nothing because the tests keep these sets on the stack; only the iterators are heap
  // objects that free themselves.
  void STDMETHODCALLTYPE Release() override {}
  // Begin and End each allocate a new iterator, which the caller must give back through its
  // Release.
  IIterator* STDMETHODCALLTYPE Begin() override { return new Iterator(pairs_.begin()); }
  IIterator* STDMETHODCALLTYPE End() override { return new Iterator(pairs_.end()); }
  uint32_t STDMETHODCALLTYPE Size() override { return static_cast<uint32_t>(pairs_.size()); }
  bool STDMETHODCALLTYPE Contains(const char* key) override { return pairs_.count(key) != 0; }

 private:
  using Position = std::map<std::string, std::string>::const_iterator;
  class Iterator final : public IIterator {
   public:
    explicit Iterator(Position at) : at_(at) {}
    void STDMETHODCALLTYPE Release() override { delete this; }
    IIterator* STDMETHODCALLTYPE Clone() override { return new Iterator(at_); }
    void STDMETHODCALLTYPE Next() override { ++at_; }
    // The cast holds because Begin, End and Clone hand out nothing but this class. As with the map
    // iterators inside, both sides must come from the same set.
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
      return at_ != static_cast<Iterator*>(other)->at_;
    }
    // The pointer leads into the map's own string, so it outlives this iterator but not the set.
    // The End position has no key or value to read.
    const char* STDMETHODCALLTYPE Key() override { return at_->first.c_str(); }
    const char* STDMETHODCALLTYPE Value() override { return at_->second.c_str(); }

   private:
    Position at_;
  };
  std::map<std::string, std::string> pairs_;
};

// Frees the string when the scope ends, also when a failed ASSERT returns from the test early.
struct Bstr {
  explicit Bstr(const char16_t* text) : value(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(value); }
  BSTR value;
};

TEST(JsonLinesChannelTest, WritesOneCompleteLinePerEvent) {
  platform::TempDir dir;
  const QString path = QString::fromStdString(dir.Join("events.jsonl"));
  JsonLinesChannel channel(path);
  ASSERT_TRUE(channel.isOpen());
  // The value of udf_kv is itself JSON and must come back as a string with its quotes intact, not
  // as a nested object. The two bytes C3 A9 are UTF-8 for the single character U+00E9 expected
  // below.
  MapIterable params({{"zr_eid", "tile"}, {"udf_kv", "{\"pgid\":\"home\"}"}, {"name", "caf\xC3\xA9"}});
  Bstr click(u"zr_clck");
  EXPECT_EQ(channel.Report(click.value, &params, 0), S_OK);
  // An event with neither name nor parameters still succeeds and takes up a line of its own.
  EXPECT_EQ(channel.Report(nullptr, nullptr, 0), S_OK);
  channel.writeLine(R"({"note":1})");

  // The channel is still open here, so each line must have reached the file by the time its call
  // returned.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_EQ(lines.size(), 4);  // three lines and the empty rest after the last newline
  const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(first["event"].toString(), QStringLiteral("zr_clck"));
  EXPECT_EQ(first["params"].toObject()["udf_kv"].toString(), QStringLiteral("{\"pgid\":\"home\"}"));
  EXPECT_EQ(first["params"].toObject()["name"].toString(), QStringLiteral("caf\u00E9"));
  // This accepts an event that is missing, null or empty, since toString gives an empty string for
  // all three.
  EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["event"].toString(), QString());
  EXPECT_EQ(lines[2], QByteArray(R"({"note":1})"));
}

TEST(JsonLinesChannelTest, WhatCannotBeOpenedFailsEveryReportAndNothingWaits) {
  platform::TempDir dir;
  const std::string fifo = dir.Join("unread");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing normally waits until someone opens it for reading, so a channel
  // that opened it plainly would hang the test instead of failing it.
  for (const QString& path : {QStringLiteral("/nonexistent-dir/events.jsonl"), QString::fromStdString(fifo)}) {
    JsonLinesChannel channel(path);  // a pipe nobody reads must not block here
    EXPECT_FALSE(channel.isOpen()) << path.toStdString();
    Bstr name(u"zr_imp");
    EXPECT_EQ(channel.Report(name.value, nullptr, 0), E_FAIL);
  }
}

class InspectionChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.Path().empty());
    dir = temp.Path();
    runtime = std::make_unique<platform::ScopedEnv>("XDG_RUNTIME_DIR", dir);
    // The folder's 15 characters, the slash and the name's 83 make 99, within the 107 that fit.
    socketPath = dir + "/" + inspection::SocketFileName(inspection::kWindowClass, inspection::kWindowTitle);
  }
  void TearDown() override {
    // The descriptor stays -1 in a test that never called Listen.
    if (receiver >= 0) close(receiver);
  }
  void Listen() {
    // Non-blocking, so that Received returns at once when nothing was sent. A local datagram is
    // already queued when the send returns, so no wait is needed either.
    receiver = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the terminating zero, which memcpy does not copy but the
    // zeroed address supplies.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }
  // Takes one datagram per call and returns its unframed text. An empty queue and a message with a
  // bad frame both read as "<nothing>".
  std::string Received() {
    char buffer[65536];
    const ssize_t size = recv(receiver, buffer, sizeof(buffer), 0);
    std::string text;
    // The size is tested first because a -1 from recv would turn into a huge length in the cast.
    if (size < 0 || !inspection::UnframeMessage(std::string_view(buffer, static_cast<size_t>(size)), &text)) {
      return "<nothing>";
    }
    return text;
  }

  // A socket address holds 107 bytes and the socket's name takes 83, so
  // the folder has a short path of its own.
  platform::TempDir temp{"/tmp/thq-XXXXXX"};
  std::string dir;
  std::unique_ptr<platform::ScopedEnv> runtime;
  std::string socketPath;
  int receiver = -1;
  // Built with the fixture, before SetUp points XDG_RUNTIME_DIR at the folder, so the tests need
  // the channel to look the folder up when it reports.
  InspectionChannel channel;
};

TEST_F(InspectionChannelTest, SendsTheFramedTextWithEncodedValues) {
  Listen();
  MapIterable params({{"a", "1"}, {"q", "x=1&y=2"}, {"udf_kv", "{}"}});
  Bstr name(u"zr_pgin");
  EXPECT_EQ(channel.Report(name.value, &params, 0), S_OK);
  // Inside a value "=" becomes %3D and "&" becomes %26, so x=1&y=2 cannot be taken for further
  // pairs. The braces of udf_kv arrive as they are, and the last pair also ends in "&".
  EXPECT_EQ(Received(), "eventcode=zr_pgin&a=1&q=x%3D1%26y%3D2&udf_kv={}&");
}

TEST_F(InspectionChannelTest, NoInspectorOrAnUnsafeFolderSendsNothing) {
  Bstr name(u"zr_pgin");
  EXPECT_EQ(channel.Report(name.value, nullptr, 0), S_FALSE);  // nobody listens
  // With a listener in place, the folder's mode is the one reason left for the second S_FALSE, and
  // the empty queue confirms that nothing went out.
  Listen();
  chmod(dir.c_str(), 0755);  // others may read the folder: not used
  EXPECT_EQ(channel.Report(name.value, nullptr, 0), S_FALSE);
  EXPECT_EQ(Received(), "<nothing>");
}

}  // namespace
}  // namespace tallyhawk::qt::testing
