// Screen size and logical DPI from the X display named by $DISPLAY, read
// over our own socket with one deadline for the whole exchange: the
// connection setup (which describes every screen) and, for the Xft.dpi
// resource, one GetProperty. No X library is needed; a silent server costs
// the first question at most the limit, and then nothing: when the back-off
// lets it be asked again, it is asked on a thread of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/posix/backoff.h"
#include "platform/posix/socket_deadline.h"
#include "platform/posix/system_info_sources.h"
#include "platform/posix/x11_protocol.h"

namespace platform::posix {
namespace {

constexpr uint32_t kMaxResourceBytes = 1 << 20;
constexpr size_t kMaxSetupAnswer = 1 << 20;
constexpr size_t kMaxAuthorityFile = 1 << 16;

// Closes the descriptor on every path out.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int ConnectLocal(int number, Deadline deadline) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                               (abstract ? 0 : 1));
    const int fd = ConnectBefore(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length, deadline);
    if (fd >= 0) return fd;
  }
  return -1;
}

// TCP to a numeric address or "localhost"; host names are not resolved, as
// a name lookup has no time bound. `ipv4` receives the address for the
// authorization lookup.
int ConnectTcp(const x11::DisplayName& display, Deadline deadline, std::string& ipv4) {
  if (display.number > 65535 - 6000) return -1;
  const uint16_t port = static_cast<uint16_t>(6000 + display.number);
  const std::string host = display.host == "localhost" ? "127.0.0.1" : display.host;
  sockaddr_in v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    ipv4.assign(reinterpret_cast<const char*>(&v4.sin_addr), 4);
    return ConnectBefore(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4, deadline);
  }
  sockaddr_in6 v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    return ConnectBefore(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6, deadline);
  }
  debug_log::Once("x11-host-name",
                  "screen values: the display's host name is not looked up (no time bound); "
                  "set DISPLAY to a numeric address such as 127.0.0.1:0");
  return -1;
}

// Read on the asking thread: a query's thread never reads the environment,
// which the host may change meanwhile.
std::string AuthorityPath() {
  if (const char* named = std::getenv("XAUTHORITY"); named && *named) return named;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.Xauthority";
  return std::string();
}

std::string AuthorityFile(const std::string& path) {
  if (path.empty()) return std::string();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string();
  std::string bytes(kMaxAuthorityFile, '\0');
  size_t size = 0;
  while (size < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + size, bytes.size() - size);
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(size);
  return bytes;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

int32_t DpiFromSize(int32_t heightPixels, int32_t heightMm) {
  if (heightPixels <= 0 || heightMm <= 0) return 0;
  return static_cast<int32_t>(std::lround(heightPixels * 25.4 / heightMm));
}

std::optional<std::string> ReadAnswer(int fd, Deadline deadline) {
  uint8_t head[8];
  if (!ReadExactlyBefore(fd, head, sizeof head, deadline)) return std::nullopt;
  const size_t size = x11::SetupAnswerSize(head);
  if (size > kMaxSetupAnswer) return std::nullopt;
  std::string answer(reinterpret_cast<const char*>(head), sizeof head);
  answer.resize(size);
  if (!ReadExactlyBefore(fd, answer.data() + sizeof head, size - sizeof head, deadline))
    return std::nullopt;
  return answer;
}

// The resource database text of the first root window; empty when it cannot
// be read in time.
std::string ReadResources(int fd, uint32_t root, Deadline deadline) {
  if (!SendAllBefore(fd, x11::ResourceRequest(root, kMaxResourceBytes), deadline)) return {};
  uint8_t head[32];
  if (!ReadExactlyBefore(fd, head, sizeof head, deadline)) return {};
  const size_t size = x11::ReplySize(head);
  if (size > kMaxResourceBytes + 64) return {};
  std::string reply(reinterpret_cast<const char*>(head), sizeof head);
  reply.resize(size);
  if (!ReadExactlyBefore(fd, reply.data() + sizeof head, size - sizeof head, deadline)) return {};
  return x11::ResourceText(reply);
}

// Both sizes from one setup answer, or no screen at all.
std::optional<ScreenValues> QueryDisplay(std::string_view name, const std::string& authority, int limitMs) {
  const std::optional<x11::DisplayName> display = x11::ParseDisplayName(name);
  if (!display) return std::nullopt;
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::string ipv4;
  Socket socket(display->local ? ConnectLocal(display->number, deadline)
                               : ConnectTcp(*display, deadline, ipv4));
  if (socket.fd() < 0) return std::nullopt;
  const x11::Cookie cookie = x11::FindCookie(AuthorityFile(authority), display->number, HostName(), ipv4);
  if (!SendAllBefore(socket.fd(), x11::SetupRequest(cookie), deadline)) return std::nullopt;
  const std::optional<std::string> answer = ReadAnswer(socket.fd(), deadline);
  if (!answer) return std::nullopt;
  const std::optional<x11::Screen> screen = x11::ScreenOfSetup(*answer, display->screen);
  const std::optional<uint32_t> root = x11::FirstRoot(*answer);
  if (!screen || !root || screen->width <= 0 || screen->height <= 0) return std::nullopt;
  ScreenValues values{screen->width, screen->height, 0};
  values.dpiY = DpiFromResources(ReadResources(socket.fd(), *root, deadline));
  if (values.dpiY == 0) values.dpiY = DpiFromSize(screen->height, screen->heightMm);
  return values;
}

}  // namespace

int32_t DpiFromResources(std::string_view resources) {
  static constexpr std::string_view kName = "Xft.dpi:";
  size_t at = 0;
  while (at < resources.size()) {
    size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    const std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    const std::string value(line.substr(kName.size()));
    char* rest = nullptr;
    const double dpi = std::strtod(value.c_str(), &rest);
    if (rest == value.c_str() || !std::isfinite(dpi) || dpi < 1 || dpi > 10000) return 0;
    return static_cast<int32_t>(std::lround(dpi));
  }
  return 0;
}

// Shared with a query's thread, which may outlive the source.
struct ScreenSource::State {
  State(int limit, int firstWait) : limitMs(limit), firstWaitMs(firstWait) {}
  const int limitMs;
  const int firstWaitMs;
  std::mutex lock;
  std::condition_variable idle;
  // Everything below is guarded by lock.
  std::string lastName;
  uint64_t generation = 0;  // moves on with each new name; a query of an older one is dropped
  Backoff backoff;
  bool failed = false;      // the last question for lastName failed: the next one is a retry
  bool querying = false;    // a query runs
  std::optional<ScreenValues> answer;  // a query's answer, not yet handed out
  int attempts = 0;
  bool toldNoDisplay = false;
};

ScreenSource::ScreenSource(int limitMs, int firstWaitMs)
    : state_(std::make_shared<State>(limitMs, firstWaitMs)) {}

ScreenValues ScreenSource::Read(const char* displayName) {
  const std::string name = displayName ? displayName : "";
  State& s = *state_;
  std::unique_lock<std::mutex> hold(s.lock);
  // A query's answer is handed out once.
  const auto takeAnswer = [&s] {
    std::optional<ScreenValues> values = std::exchange(s.answer, std::nullopt);
    if (values) s.failed = false;
    return values;
  };
  if (name != s.lastName) {
    s.lastName = name;
    ++s.generation;
    s.backoff = Backoff();
    s.failed = false;
    s.querying = false;  // a query still running for the old name is dropped
    s.answer.reset();
  }
  if (name.empty()) {
    if (!s.toldNoDisplay) {
      s.toldNoDisplay = true;
      debug_log::Once("x11-no-display",
                    "screen values: DISPLAY is not set; \"resolution\" and \"dpi\" are the "
                      "fallbacks (start the host inside an X session to report them)");
    }
    return ScreenValues{};
  }
  if (std::optional<ScreenValues> values = takeAnswer()) return *values;
  // The back-off waits a second or more, so the coarse tick count serves.
  const uint32_t now = GetClock().CoarseTickCount();
  if (s.querying || !s.backoff.Ready(now)) return ScreenValues{};
  ++s.attempts;
  const bool retry = s.failed;
  StartQuery(name, now);
  if (retry) return ScreenValues{};
  const bool ended =
      s.idle.wait_for(hold, std::chrono::milliseconds(s.firstWaitMs), [&s] { return !s.querying; });
  if (std::optional<ScreenValues> values = takeAnswer()) return *values;
  // Still asking: the other sources' first questions need not wait too.
  if (!ended) NoteSilentSource();
  s.failed = true;
  debug_log::Once("x11-screen",
                  "screen values: the X display " + name +
                      " did not describe its screen in time; \"resolution\" and \"dpi\" are "
                      "the fallbacks until it does (check DISPLAY and XAUTHORITY)");
  return ScreenValues{};
}

// The caller holds the lock. The back-off counts from the query's start, so
// its answer moves nothing but the next question's outcome. When no thread
// can be made, the caller asks, within the limit.
void ScreenSource::StartQuery(const std::string& name, uint32_t startTick) {
  State& s = *state_;
  s.querying = true;
  const auto ask = [name, authority = AuthorityPath(), limitMs = s.limitMs] {
    const auto asked = std::chrono::steady_clock::now();
    std::optional<ScreenValues> values = QueryDisplay(name, authority, limitMs);
    if (!values && std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(limitMs))
      NoteSilentSource();
    return values;
  };
  const auto publish = [startTick](State& state, const std::optional<ScreenValues>& values) {
    state.querying = false;
    if (values) {
      state.backoff.Succeeded();
      state.answer = values;
    } else {
      state.backoff.Failed(startTick);
    }
  };
  try {
    std::thread([shared = state_, ask, publish, generation = s.generation] {
      const std::optional<ScreenValues> values = ask();
      std::lock_guard<std::mutex> hold(shared->lock);
      if (generation == shared->generation) publish(*shared, values);
      shared->idle.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    publish(s, ask());
  }
}

int ScreenSource::Attempts() {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->attempts;
}

bool ScreenSource::WaitUntilIdle(int limitMs) {
  State& s = *state_;
  std::unique_lock<std::mutex> hold(s.lock);
  return s.idle.wait_for(hold, std::chrono::milliseconds(limitMs), [&s] { return !s.querying; });
}

ScreenValues ReadDisplayScreen() {
  static ScreenSource* source = new ScreenSource;  // never destroyed: used up to exit
  return source->Read(std::getenv("DISPLAY"));
}

}  // namespace platform::posix
