// Event printing for the simulator.
#include "sim/output.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace sim {
namespace {

// Turns recorded events into text in several forms and returns it; nothing is written to a stream
// here. FormatTimeline prints one line with the keys that OwnKeys picks from this table, or every
// pair when verbose, and FormatJsonLine prints one JSON object. StableBatch makes output that can
// be compared between runs: it levels the time stamps, has FormatStable mask values through
// MaskVarying, and sorts the texts.
const std::map<std::string, std::vector<std::string>>& Catalogue() {
  static const std::map<std::string, std::vector<std::string>> catalogue = {
      {"zr_origin_vst", {}},
      {"zr_vst", {}},
      {"zr_act", {}},
      {"zr_appin", {"zr_window_name"}},
      {"zr_appout", {"zr_window_name", "zr_lvtm"}},
      {"zr_pgin", {"zr_pgid", "zr_pgstp", "udf_kv"}},
      {"zr_pgout", {"zr_pgid", "zr_pgstp", "zr_lvtm", "udf_kv"}},
      {"zr_imp", {"zr_eid", "zr_pgid", "zr_pgstp", "udf_kv"}},
      {"zr_imp_end", {"zr_eid", "zr_lvtm", "zr_pgid", "zr_pgstp", "udf_kv"}},
      {"zr_clck", {"zr_eid", "zr_pgid", "zr_pgstp", "udf_kv"}},
      {"zr_video_start",
       {"zr_video_contentid", "zr_start_type", "zr_start_reason", "zr_content_type",
        "zr_video_length", "zr_video_index", "udf_kv"}},
      {"zr_video_end",
       {"zr_video_contentid", "zr_start_type", "zr_start_reason", "zr_content_type",
        "zr_video_length", "zr_video_index", "udf_kv", "zr_play_duration", "zr_end_reason"}},
  };
  return catalogue;
}

bool ParseJson(const std::string& text, Json::Value* value) {
  Json::CharReaderBuilder reader;
  std::string errors;
  std::istringstream in(text);
  return Json::parseFromStream(reader, in, value, &errors);
}

// With `utf8`, text beyond ASCII as it is; otherwise as \u escapes.
std::string WriteJson(const Json::Value& value, const char* indentation, bool utf8 = true) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = indentation;
  writer["emitUTF8"] = utf8;
  return Json::writeString(writer, value);
}

// "udf_kv" indented, or as it is when it is no JSON.
std::string PrettyJson(const std::string& text) {
  Json::Value value;
  return ParseJson(text, &value) ? WriteJson(value, "  ") : text;
}

// JSON text of `text`, every byte kept (an embedded NUL too).
std::string Quoted(const std::string& text) { return WriteJson(Json::Value(text), "", false); }

// A value of a JSON line: quoted text, or the object "udf_kv" holds.
std::string JsonValue(const std::string& key, const std::string& value, bool decode) {
  Json::Value object;
  // Only a JSON object is unpacked; an array, a number or broken JSON stays quoted text. Unpacking
  // goes through Json::Value, which sorts the keys, so {"b":1,"a":2} comes out with "a" first.
  if (decode && key == "udf_kv" && ParseJson(value, &object) && object.isObject())
    return WriteJson(object, "");
  return Quoted(value);
}

// Puts `prefix` before every line but the first, which the caller places right after "key = ".
std::string Indent(const std::string& text, const std::string& prefix) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!first) out += "\n" + prefix;
    out += line;
    first = false;
  }
  return out;
}

// Values that change from run to run (clock and random based, or numbered
// in delivery order) or from machine to machine (the device and
// environment table).
const std::set<std::string>& VaryingKeys() {
  static const std::set<std::string> keys = {
      "ctime",      "zr_seqtime", "zr_seqid", "zr_usid",  "cold_us_stmp", "zr_us_stmp",
      "app_vr",     "dpi",        "os_vrsn",  "resolution",   "wifi_mac",
      "wifi_ssid",  "zr_os_bit",  "zr_os_type", "zr_sdkversion"};
  return keys;
}

}  // namespace

std::vector<std::string> OwnKeys(const std::string& eventName) {
  auto it = Catalogue().find(eventName);
  // An empty list is an answer too: "zr_vst" shows only its time and name. The fallback below is
  // for names the table lacks.
  if (it != Catalogue().end()) return it->second;
  return {"zr_eid", "zr_pgid"};
}

// Minutes:seconds.milliseconds: 61234 gives "01:01.234". Minutes do not roll over into hours, so
// 3600000 gives "60:00.000". The sign is taken off first, as the divisions would otherwise put a
// minus on each part; -1500 gives "-00:01.500".
std::string FormatTime(int64_t ms) {
  const bool negative = ms < 0;
  const int64_t magnitude = negative ? -ms : ms;
  char text[48];
  std::snprintf(text, sizeof text, "%s%02lld:%02lld.%03lld", negative ? "-" : "",
                static_cast<long long>(magnitude / 60000),
                static_cast<long long>(magnitude / 1000 % 60),
                static_cast<long long>(magnitude % 1000));
  return text;
}

std::string FormatTimeline(const fakehost::RecordedEvent& event, bool verbose) {
  std::string line = FormatTime(event.stamp) + "  " + event.name;
  if (!verbose) {
    for (const auto& key : OwnKeys(event.name)) {
      // Keys come in the table's order, not the delivered one, and a key the event lacks is left
      // out.
      if (const auto value = event.Find(key)) line += "  " + key + "=" + *value;
    }
    return line + "\n";
  }
  line += "\n";
  for (const auto& [key, value] : event.params) {
    const std::string shown = key == "udf_kv" ? Indent(PrettyJson(value), "      ") : value;
    line += "    " + key + " = " + shown + "\n";
  }
  return line;
}

std::string FormatJsonLine(const fakehost::RecordedEvent& event, bool decode) {
  // "t" is the stamp in plain milliseconds, not the form FormatTime gives.
  std::string line = "{\"t\": " + std::to_string(event.stamp) +
                     ", \"event\": " + Quoted(event.name) +
                     ", \"params\": {";
  bool first = true;
  // Pairs are written one by one in delivered order, so a repeated key would appear twice rather
  // than be merged.
  for (const auto& [key, value] : event.params) {
    if (!first) line += ", ";
    line += Quoted(key) + ": " + JsonValue(key, value, decode);
    first = false;
  }
  return line + "}}\n";
}

// Works on its own copy, so the caller's event keeps its values. An empty value stays empty, which
// keeps it distinct from a masked one.
fakehost::RecordedEvent MaskVarying(fakehost::RecordedEvent event) {
  // assign(count, char): GCC 12 warns falsely (-Wrestrict) on the inlined
  // copy of a literal in Release builds.
  for (auto& [key, value] : event.params)
    if (!value.empty() && VaryingKeys().count(key)) value.assign(1, '*');
  return event;
}

std::string FormatStable(const fakehost::RecordedEvent& event) {
  std::string text = FormatTime(event.stamp) + "  " + event.name + "\n";
  // The masked copy lives through the loop because `params` is a direct member of the temporary; a
  // reference returned by a function would not extend its life.
  for (const auto& [key, value] : MaskVarying(event).params)
    text += "    " + key + " = " + value + "\n";
  return text;
}

// Every event gets the latest stamp of the batch: 100, 350 and 200 all print as 00:00.350, so the
// timing within a burst does not show. An empty batch gives an empty result.
std::vector<std::string> StableBatch(const std::vector<fakehost::RecordedEvent>& events) {
  int64_t complete = 0;
  for (const auto& event : events) complete = std::max(complete, event.stamp);
  std::vector<std::string> texts;
  for (fakehost::RecordedEvent event : events) {
    event.stamp = complete;
    texts.push_back(FormatStable(event));
  }
  // With equal times in front, the name and then the pairs decide the order. Masking must come
  // before this, or the varying values could change it from run to run.
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace sim
