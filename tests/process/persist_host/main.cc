// A host process for the persistence test: it loads the module, reports a
// number of clicks, optionally detaches (which writes the settings file
// <base name>.ini in the platform's settings folder) and prints each
// delivered "zr_seqid" and "zr_seqtime". The events are clicks, or carry
// the name given, in ASCII with "\uXXXX" for any UTF-16 unit (a command
// line cannot carry a lone surrogate, nor, on Windows, text outside the
// ANSI code page).
//
//   persist_host <base name> <events> <detach: 0|1> [event name]
#include <tallyhawk/tallyhawk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fakehost/fake_iterable.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "fakehost/text.h"

namespace {

// "\uXXXX" stands for the unit XXXX; every other byte is itself.
std::u16string Unescaped(std::string_view text) {
  std::u16string name;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\\u" && i + 6 <= text.size()) {
      name += static_cast<char16_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
      i += 5;
    } else {
      name += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    }
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: persist_host <base name> <events> <detach: 0|1> [event name]\n");
    return 2;
  }
  const int events = std::atoi(argv[2]);
  const bool detach = std::atoi(argv[3]) != 0;

  static fakehost::RecordingChannel channel;
  static fakehost::FakeStringProvider baseName{std::string(argv[1])};
  ITallyhawk* reporter = Ko_GetTallyhawk();
  if (!reporter) return 1;
  reporter->SetReportChannel(&channel);
  reporter->SetSettingsFileNameProvider(&baseName);
  fakehost::FakeIterable pairs(fakehost::FakeIterable::Pairs{});
  const std::u16string eventName = argc == 5 ? Unescaped(argv[4]) : u"zr_clck";
  BSTR name = fakehost::NewBstr(eventName);
  for (int i = 0; i < events; ++i) reporter->ReportElementEvent(name, &pairs);
  SysFreeString(name);
  reporter->WaitForDelivery(10000);
  if (detach) reporter->DetachHostFramework(nullptr);
  for (const fakehost::RecordedEvent& event : channel.Events())
    std::printf("seq %s %s\n", event.Get("zr_seqid").c_str(), event.Get("zr_seqtime").c_str());
  return 0;
}
