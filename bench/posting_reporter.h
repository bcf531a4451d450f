// The process's reporter set up as a busy client leaves it: global
// parameters, callbacks, state strings, a report channel that can hold the
// worker, two pages entered and one click played, so that every context
// record is filled. Shared by the UI-thread and the burst benchmarks.
#ifndef TALLYHAWK_BENCH_POSTING_REPORTER_H
#define TALLYHAWK_BENCH_POSTING_REPORTER_H

#include <optional>
#include <string>
#include <string_view>

#include "compose/element_info.h"
#include "core/tallyhawk.h"
#include "fakehost/com_ptr.h"
#include "fakehost/fake_element.h"
#include "fakehost/fake_providers.h"
#include "tallyhawk/com.h"
#include "worker_gate_channel.h"

namespace bench {

// A host string for one call into the reporter, freed afterwards.
class HostString {
 public:
  explicit HostString(std::u16string_view text);
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;
  ~HostString();
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

// The page id of the visible page that element events name by "pgid".
inline constexpr const char* kPostedPageId = "page_home_recommend_2";

struct PostingReporter {
  static constexpr uint32_t kDrainLimitMs = 60000;

  PostingReporter();

  // Blocks the worker in the channel on one extra event.
  void HoldWorker();
  // Lets the worker go and waits until the queue has drained.
  void ReleaseWorker();

  CTallyhawk* reporter = nullptr;
  const std::optional<std::u16string> name{u"zr_clck"};
  // The subject of the "zr_clck" that BM_PostEvent posts.
  ElementInfo clickInfo;
  WorkerGateChannel channel;
  fakehost::FakeHostInfo owner;
  fakehost::ComPtr<fakehost::FakeElement> window;
  fakehost::FakeElement* page = nullptr;
};

// Built on first use, never destroyed: the worker may run until exit.
PostingReporter& Reporter();

}  // namespace bench

#endif
