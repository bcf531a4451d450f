// The Linux sources behind SystemInfo, one per file: uname, the X display
// (spoken to over its socket), ELF version notes and NetworkManager over the
// system D-Bus (libdbus loaded at run time). Each is bounded in time, and a
// missing or silent piece gives the failure answer.
#ifndef TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_SOURCES_H
#define TALLYHAWK_PLATFORM_POSIX_SYSTEM_INFO_SOURCES_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace platform::posix {

// Kernel release "major.minor.patch..." as major, minor and build.
std::optional<KernelVersionNumbers> ParseKernelRelease(std::string_view release);
std::optional<KernelVersionNumbers> UnameVersionNumbers();
inline constexpr uint16_t kUnknownArchitecture = 0xFFFF;
// Architecture code of a uname machine name; kUnknownArchitecture for others.
uint16_t ArchitectureOfMachine(std::string_view machine);
std::optional<uint16_t> UnameArchitecture();

// The longest a device source waits for one answer: one display query, one
// bus call.
inline constexpr int kDeviceQueryLimitMs = 250;
// The longest the first question to a source keeps its caller waiting for
// the source's first answer. A display or bus that answers answers within a
// few milliseconds; one that takes longer still answers within its limit,
// and its answer serves the next question.
inline constexpr int kFirstAnswerWaitMs = 100;

// A source whose question went unanswered for its whole bound says so; a
// first wait for another source's answer that begins within one bound
// after that is skipped (0), else it is `limitMs`. So a desktop whose
// display and bus are both silent holds its first event for one bound, not
// one per source; the skipped source answers later events once it answers.
// Any thread.
void NoteSilentSource();
int FirstWaitAfterSilenceMs(int limitMs);

// The screen named by the display name, all from one answer; all zero when
// there is no screen or any part of the answer is missing.
struct ScreenValues {
  int32_t width = 0;
  int32_t height = 0;
  int32_t dpiY = 0;
};

// Asks the X display within `limitMs`, on a thread of its own; after a
// failure the same display name is not asked again until the back-off
// allows it (a new name is asked at once). The first question for a name
// waits up to `firstWaitMs` for the answer; an answer that comes later, and
// a retry's answer, are handed to the next question. Retries keep nobody
// waiting: their caller gets the fallback at once.
// Any thread; one question at a time.
class ScreenSource {
 public:
  explicit ScreenSource(int limitMs = kDeviceQueryLimitMs, int firstWaitMs = kFirstAnswerWaitMs);
  ScreenValues Read(const char* displayName);
  // Queries sent to a display, retries included.
  int Attempts();
  // Tests: waits up to `limitMs` until no retry runs.
  bool WaitUntilIdle(int limitMs);

 private:
  struct State;
  void StartQuery(const std::string& name, uint32_t startTick);
  std::shared_ptr<State> state_;
};
// The process's ScreenSource on $DISPLAY.
ScreenValues ReadDisplayScreen();
// "Xft.dpi" from an X resource database text, rounded; 0 when absent or bad.
int32_t DpiFromResources(std::string_view resources);

std::optional<FileVersionWords> ReadElfFileVersion(const std::string& path);
// Tests: makes every change already made to a file ReadElfFileVersion keeps
// count at its next question (the watch's thread does so within its wake-up
// latency).
void SettleFileVersionWatches();

std::unique_ptr<WirelessService> LoadNetworkManagerWireless();

}  // namespace platform::posix

#endif
