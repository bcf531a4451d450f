// The inspection message from sender to tool: an event composed from the
// input is written as the sender writes it and read back by the tool with
// its name and every pair, in order, with the values the host gave (a value
// that the host sent already in the encoded form is the one documented
// exception, shown decoded). Any text at all must print, and the JSON form
// must parse as an object.
#include <fuzzer/FuzzedDataProvider.h>
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/delivery.h"
#include "fuzz_check.h"
#include "monitor/monitor_message.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

// What the tool shows for a value sent as it is: the value, unless it has
// the exact form of an encoding that yields "=" or "&".
std::string ShownForUnencoded(const std::string& value) {
  std::string decoded;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (IsUnreserved(c)) {
      decoded += value[i];
      continue;
    }
    if (c != '%' || i + 2 >= value.size()) return value;
    const std::string hex = value.substr(i + 1, 2);
    if (hex.find_first_not_of("0123456789ABCDEF") != std::string::npos) return value;
    const auto byte = static_cast<unsigned char>(std::stoi(hex, nullptr, 16));
    if (IsUnreserved(byte)) return value;
    decoded += static_cast<char>(byte);
    i += 2;
  }
  return decoded.find_first_of("=&") == std::string::npos ? value : decoded;
}

void CheckPrints(const std::string& raw) {
  const inspect::Event event = inspect::ParseMessage(raw);
  (void)inspect::FormatText(event);
  const std::string json = inspect::FormatJson(event, raw);
  Json::Value parsed;
  std::string errors;
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  // Every pair is printed, so a message that repeats a key repeats it.
  builder["rejectDupKeys"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  FUZZ_CHECK(reader->parse(json.data(), json.data() + json.size(), &parsed, &errors));
  FUZZ_CHECK(parsed.isObject() && parsed["params"].isObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string name = input.ConsumeRandomLengthString(32);
  std::erase(name, '&');
  ParamMap params;
  while (input.remaining_bytes() > 0 && params.size() < 12) {
    std::string key = input.ConsumeRandomLengthString(16);
    std::erase_if(key, [](char c) { return c == '=' || c == '&'; });
    if (key.empty()) continue;
    params[key] = input.ConsumeRandomLengthString(48);
  }
  const std::string raw = "eventcode=" + name + "&" + InspectionText(params);
  const inspect::Event event = inspect::ParseMessage(raw);
  FUZZ_CHECK(event.name == name);
  FUZZ_CHECK(event.params.size() == params.size());
  size_t i = 0;
  for (const auto& [key, value] : params) {
    FUZZ_CHECK(event.params[i].first == key);
    const bool encoded = value.find_first_of("=&") != std::string::npos;
    FUZZ_CHECK(event.params[i].second == (encoded ? value : ShownForUnencoded(value)));
    ++i;
  }
  CheckPrints(raw);
  CheckPrints(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
