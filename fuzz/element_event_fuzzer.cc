// Hostile host key/value sets through ITallyhawk::ReportElementEvent: null
// iterators, null or invalid texts, sizes and Contains answers that lie, an
// end that moves. Every iterator handed out must be released, the set
// itself never, and exactly one event must be delivered, with valid UTF-8
// throughout and, for the page, element and video events that carry one, a
// "udf_kv" that is a JSON object.
#include <fuzzer/FuzzedDataProvider.h>
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/tallyhawk.h"
#include "tracking/process_state.h"
#include "fuzz_check.h"
#include "fakehost/recording_channel.h"
#include "host/host_state_testing.h"
#include "platform/testing/virtual_clock.h"
#include "tallyhawk/com.h"
#include "utf_reference.h"

namespace {

// Answers every call from the fuzz input; texts stay alive with the set.
class HostileIterable final : public IIterable {
 public:
  explicit HostileIterable(FuzzedDataProvider& input) : input_(input) {
    const size_t count = input_.ConsumeIntegralInRange<size_t>(0, 24);
    for (size_t i = 0; i < count; ++i) {
      texts_.push_back(input_.ConsumeRandomLengthString(24));
      texts_.push_back(input_.ConsumeRandomLengthString(24));
    }
  }

  void STDMETHODCALLTYPE Release() override { ++releases; }
  IIterator* STDMETHODCALLTYPE Begin() override { return Make(0); }
  IIterator* STDMETHODCALLTYPE End() override { return Make(texts_.size() / 2); }
  uint32_t STDMETHODCALLTYPE Size() override { return input_.ConsumeIntegral<uint32_t>(); }
  bool STDMETHODCALLTYPE Contains(const char*) override { return input_.ConsumeBool(); }

  int live = 0;
  int releases = 0;

 private:
  class Iterator final : public IIterator {
   public:
    Iterator(HostileIterable& owner, size_t position) : owner_(owner), position_(position) { ++owner_.live; }
    void STDMETHODCALLTYPE Release() override {
      --owner_.live;
      delete this;
    }
    IIterator* STDMETHODCALLTYPE Clone() override { return owner_.Make(position_); }
    void STDMETHODCALLTYPE Next() override { position_ += owner_.input_.ConsumeIntegralInRange<size_t>(0, 2); }
    bool STDMETHODCALLTYPE NotEqual(IIterator*) override {
      // Ends by position most of the time, and always once the input is spent.
      if (owner_.input_.remaining_bytes() == 0) return false;
      return owner_.input_.ConsumeBool() ? position_ < owner_.texts_.size() / 2 : owner_.input_.ConsumeBool();
    }
    const char* STDMETHODCALLTYPE Key() override { return Text(0); }
    const char* STDMETHODCALLTYPE Value() override { return Text(1); }

   private:
    ~Iterator() = default;
    const char* Text(size_t which) {
      if (owner_.input_.ConsumeIntegralInRange<int>(0, 15) == 0) return nullptr;
      const size_t at = 2 * position_ + which;
      return at < owner_.texts_.size() ? owner_.texts_[at].c_str() : "";
    }
    HostileIterable& owner_;
    size_t position_;
  };

  IIterator* Make(size_t position) {
    if (input_.ConsumeIntegralInRange<int>(0, 31) == 0) return nullptr;
    return new Iterator(*this, position);
  }

  FuzzedDataProvider& input_;
  std::vector<std::string> texts_;
};

struct Host {
  Host() {
    platform::SetClock(&clock);
    reporter = std::make_unique<CTallyhawk>(*Ko_GetReportWindowMgr(), CSettingsCache::GetInstance(),
                                             tracking::Process());
    reporter->SetReportChannel(&channel);
  }
  platform::VirtualClock clock;
  fakehost::RecordingChannel channel;
  std::unique_ptr<CTallyhawk> reporter;
};

// Page, element and video events carry "udf_kv"; the visit, activation and
// app events and every other name do not.
constexpr const char16_t* kKindNames[] = {u"zr_pgin", u"zr_pgout", u"zr_imp", u"zr_imp_end", u"zr_clck",
                                          u"zr_video_start", u"zr_video_end", u"zr_vst", u"zr_appout",
                                          u"zr_act", u"other"};

bool CarriesUdfKv(const std::u16string& name) {
  for (const std::u16string_view kind : {u"zr_pgin", u"zr_pgout", u"zr_imp", u"zr_imp_end", u"zr_clck",
                                         u"zr_video_start", u"zr_video_end"})
    if (name == kind) return true;
  return false;
}

bool IsJsonObject(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &parsed, &errors) && parsed.isObject();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host* host = new Host();
  FuzzedDataProvider input(data, size);
  std::u16string name;
  if (input.ConsumeBool()) {
    name = kKindNames[input.ConsumeIntegralInRange<size_t>(0, std::size(kKindNames) - 1)];
  } else {
    name.resize(input.ConsumeIntegralInRange<size_t>(0, 12));
    for (char16_t& unit : name) unit = input.ConsumeIntegral<uint16_t>();
  }
  const bool absentName = input.ConsumeIntegralInRange<int>(0, 15) == 0;
  BSTR eventName = absentName ? nullptr : SysAllocStringLen(name.data(), static_cast<uint32_t>(name.size()));
  const bool absentSet = input.ConsumeIntegralInRange<int>(0, 15) == 0;
  HostileIterable params(input);
  FUZZ_CHECK(host->reporter->ReportElementEvent(eventName, absentSet ? nullptr : &params) == S_OK);
  SysFreeString(eventName);
  FUZZ_CHECK(params.live == 0);
  FUZZ_CHECK(params.releases == 0);
  FUZZ_CHECK(host->reporter->WaitForDelivery(60000) == S_OK);
  const std::vector<fakehost::RecordedEvent> events = host->channel.TakeNew();
  FUZZ_CHECK(events.size() == 1);
  const fakehost::RecordedEvent& event = events[0];
  FUZZ_CHECK(reference::IsUtf8(event.name));
  for (const auto& [key, value] : event.params) FUZZ_CHECK(reference::IsUtf8(key) && reference::IsUtf8(value));
  if (const auto udfKv = event.Find("udf_kv")) FUZZ_CHECK(IsJsonObject(*udfKv));
  FUZZ_CHECK(event.Has("udf_kv") == (!absentName && CarriesUdfKv(name)));
  // Every event name becomes a counter section; start each input afresh.
  ResetHostStateForTesting();
  host->channel.Clear();
  return 0;
}
