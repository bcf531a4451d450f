// Delivery to the host and the inspection copy. The host always sees the
// values exactly as composed; only the inspection text escapes "=" and "&"
// so that the tool can split it back into pairs.
#include "core/delivery.h"

#include <cstdint>

#include "core/iterable.h"
#include "core/pipeline_state.h"
#include "env/settings_path.h"
#include "platform/bstr.h"
#include "platform/monitor_transport.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "tallyhawk/monitor.h"

namespace {

constexpr LONG kReportFlag = 1;

// Calls Release of the iterable however the host call ends.
class ReleaseOnExit {
 public:
  // Holds a reference only, so the iterable must be declared before this guard and outlive it.
  explicit ReleaseOnExit(IIterable& iterable) : iterable_(iterable) {}
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
  ~ReleaseOnExit() { iterable_.Release(); }

 private:
  IIterable& iterable_;
};

void ReportToHost(IReportChannel& channel, const std::optional<std::u16string>& eventName,
                  const ParamMap& params) {
  platform::BstrHolder name;
  // An absent name skips the conversion, so the host can tell it from a name that is present but
  // empty.
  if (eventName) *name.Out() = platform::ToBstr(*eventName);
  CIterable iterable(params);
  // Declared after the iterable, so it is destroyed first: Release runs while the object still
  // exists, also when Report throws.
  ReleaseOnExit release(iterable);
  channel.Report(name.Get(), &iterable, kReportFlag);
}

bool IsUnreserved(unsigned char byte) {
  // Explicit ASCII ranges keep the answer independent of the locale; bytes of 0x80 and above match
  // nothing here and get encoded.
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
    return true;
  for (const char mark : std::string_view("-_.!~*'()")) {
    if (byte == static_cast<unsigned char>(mark)) return true;
  }
  return false;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed; without this cast a byte such as 0xC3 could shift to a negative
    // index into kHex. As unsigned it gives 0xC and 0x3, so "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

// The provider is consulted only while the switch is undecided; later calls return the stored
// answer whatever provider they pass.
bool IsInspectionEnabled(IStringProvider* settingsFileNameProvider) {
  std::atomic<int>& decided = GetPipelineState().inspectionSwitch;
  const int known = decided.load();
  if (known != PipelineState::kUndecided) return known == PipelineState::kOn;
  const std::u16string path = GetWorkerSettingsFilePath(settingsFileNameProvider);
  const bool on =
      !path.empty() && platform::GetProfile().GetInt(path, u"zr_jw_spy_tool", u"switch", 0) != 0;
  // Off is stored as well, even when it comes from an empty path, so a path that turns up later
  // does not change the answer.
  decided.store(on ? PipelineState::kOn : PipelineState::kOff);
  return on;
}

// The pairs a: "1" and b: "x y=z" give "a=1&b=x%20y%3Dz&": one "=" or "&" gets the whole value
// encoded, spaces included, and the last pair keeps its "&".
std::string InspectionText(const ParamMap& params) {
  std::string text;
  for (const auto& [key, value] : params) {
    text.append(key);
    text.push_back('=');
    if (value.find_first_of("=&") == std::string::npos) {
      text.append(value);
    } else {
      text.append(PercentEncode(value));
    }
    text.push_back('&');
  }
  return text;
}

void SendToInspectionWindow(std::string_view eventNameUtf8, std::string_view text) {
  // Converted on the first call and kept for the following ones.
  static const std::u16string windowClass =
      platform::Utf8ToUtf16(tallyhawk::inspection::kWindowClass);
  static const std::u16string windowTitle =
      platform::Utf8ToUtf16(tallyhawk::inspection::kWindowTitle);
  std::string message;
  // 11 is the 10 characters of "eventcode=" plus the "&" after the name.
  message.reserve(11 + eventNameUtf8.size() + text.size());
  message.append("eventcode=").append(eventNameUtf8).append("&").append(text);
  platform::GetInspectionTransport().Send(windowClass, windowTitle, tallyhawk::inspection::kDataTag,
                                          message);
}

void DeliverComposedEvent(IReportChannel* channel, const std::optional<std::u16string>& eventName,
                          const ParamMap& params, IStringProvider* settingsFileNameProvider) {
  // The host comes first, so a failure while building the inspection copy cannot cost it the
  // event. A null channel still lets the copy go out.
  if (channel) ReportToHost(*channel, eventName, params);
  if (!IsInspectionEnabled(settingsFileNameProvider)) return;
  const std::string name = eventName ? platform::Utf16ToUtf8(*eventName) : std::string();
  SendToInspectionWindow(name, InspectionText(params));
}

void DeliverEvent(EventComposer& composer) {
  // Must precede delivery, which reads the composer's parameters; if it throws, nothing has
  // reached the host yet.
  composer.AddEventParams();
  DeliverComposedEvent(composer.reportChannel, composer.eventName, composer.eventParams,
                       composer.settingsFileNameProvider);
}
