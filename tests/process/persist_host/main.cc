// A host process for the persistence test: it loads the module, reports a
// number of clicks, optionally detaches (which writes the settings file
// <base name>.ini in the platform's settings folder) and prints each
// delivered "zr_seqid" and "zr_seqtime".
//
//   persist_host <base name> <events> <detach: 0|1>
#include <tallyhawk/tallyhawk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakehost/fake_iterable.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "fakehost/text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: persist_host <base name> <events> <detach: 0|1>\n");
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
  BSTR name = fakehost::NewBstr(u"zr_clck");
  for (int i = 0; i < events; ++i) reporter->ReportElementEvent(name, &pairs);
  SysFreeString(name);
  reporter->WaitForDelivery(10000);
  if (detach) reporter->DetachHostFramework(nullptr);
  for (const fakehost::RecordedEvent& event : channel.Events())
    std::printf("seq %s %s\n", event.Get("zr_seqid").c_str(), event.Get("zr_seqtime").c_str());
  return 0;
}
