// The worker's cost per event (the five composition steps, the event's own
// keys with "udf_kv", delivery to a channel that walks every pair) beside
// two references: the least work that yields the same pairs (the final
// pairs copied into a vector, "udf_kv" streamed once with JsonCpp's
// quoting, its nested page objects as ready text) and the naive form (a
// std::map of them and one serialisation of the whole JSON value).
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/writer.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "compose/object_text.h"
#include "core/report_task.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "platform/text.h"
#include "task_batch.h"
#include "walking_channel.h"

namespace {

void BM_ComposeDeliver(benchmark::State& state) {
  bench::UseBenchPlatform();
  fakehost::FakeHostInfo owner;
  bench::WalkingChannel channel;
  const ReportTask prototype =
      bench::MakeTask(bench::ComposedEventName(static_cast<int>(state.range(0))), &channel, owner);
  bench::TaskBatch batch(prototype);
  for (auto _ : state) RunReportTask(batch.Next(state));
  if (channel.Events() == 0) return;
  const double events = static_cast<double>(channel.Events());
  state.counters["pairs_per_event"] = static_cast<double>(channel.Pairs()) / events;
  state.counters["bytes_per_event"] = static_cast<double>(channel.Bytes()) / events;
}
BENCHMARK(BM_ComposeDeliver)->Arg(0)->Arg(1)->Arg(2);

// The final pairs of one event as the pipeline delivers them, with its
// "udf_kv" text parsed back into the JSON value that produced it.
struct FinalEvent {
  std::vector<std::pair<std::string, std::string>> pairs;  // without "udf_kv"
  Json::Value udfKv;
  std::string udfKvText;
};

FinalEvent ComposeOnce(int index) {
  fakehost::FakeHostInfo owner;
  fakehost::RecordingChannel recorder;
  RunReportTask(std::make_unique<ReportTask>(
      bench::MakeTask(bench::ComposedEventName(index), &recorder, owner)));
  const std::vector<fakehost::RecordedEvent> delivered = recorder.Events();
  FinalEvent event;
  for (const auto& [key, value] : delivered.at(0).params) {
    if (key == "udf_kv") {
      event.udfKvText = value;
    } else {
      event.pairs.emplace_back(key, value);
    }
  }
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  std::string errors;
  const std::string& text = event.udfKvText;
  reader->parse(text.data(), text.data() + text.size(), &event.udfKv, &errors);
  return event;
}

std::unique_ptr<Json::StreamWriter> CompactWriter() {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "None";
  builder["indentation"] = "";
  return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
}

void BM_ComposeFloor(benchmark::State& state) {
  bench::UseBenchPlatform();
  const FinalEvent event = ComposeOnce(static_cast<int>(state.range(0)));
  const std::unique_ptr<Json::StreamWriter> writer = CompactWriter();
  std::ostringstream check;
  writer->write(event.udfKv, &check);
  if (check.str() != event.udfKvText) {
    state.SkipWithError("the parsed udf_kv does not serialise to the delivered text");
    return;
  }
  for (auto _ : state) {
    std::map<std::string, std::string> params;
    for (const auto& [key, value] : event.pairs) params.emplace(key, value);
    std::ostringstream out;
    writer->write(event.udfKv, &out);
    params.emplace("udf_kv", std::move(out).str());
    benchmark::DoNotOptimize(params);
  }
  state.counters["pairs_per_event"] = static_cast<double>(event.pairs.size() + 1);
}
BENCHMARK(BM_ComposeFloor)->Arg(0)->Arg(1)->Arg(2);

// One top-level member of the delivered "udf_kv": a string, or an object
// whose text the module writes once per shared snapshot and splices in.
struct UdfMember {
  std::string name;
  std::string value;
  bool raw;
};

std::vector<UdfMember> Members(const Json::Value& udfKv) {
  std::vector<UdfMember> members;
  const std::unique_ptr<Json::StreamWriter> writer = CompactWriter();
  for (const std::string& name : udfKv.getMemberNames()) {
    const Json::Value& value = udfKv[name];
    if (value.isString()) {
      members.push_back(UdfMember{name, value.asString(), false});
    } else {
      std::ostringstream out;
      writer->write(value, &out);
      members.push_back(UdfMember{name, out.str(), true});
    }
  }
  return members;
}

void BM_ComposeStreamFloor(benchmark::State& state) {
  bench::UseBenchPlatform();
  const FinalEvent event = ComposeOnce(static_cast<int>(state.range(0)));
  const std::vector<UdfMember> members = Members(event.udfKv);
  auto stream = [&members] {
    std::string text = "{";
    for (const UdfMember& member : members) {
      if (text.size() > 1) text += ',';
      compose::AppendQuoted(text, member.name);
      text += ':';
      if (member.raw) {
        text += member.value;
      } else {
        compose::AppendQuoted(text, member.value);
      }
    }
    text += '}';
    return text;
  };
  if (stream() != event.udfKvText) {
    state.SkipWithError("the streamed udf_kv differs from the delivered text");
    return;
  }
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> params(event.pairs.begin(), event.pairs.end());
    params.emplace_back("udf_kv", stream());
    benchmark::DoNotOptimize(params);
  }
  state.counters["pairs_per_event"] = static_cast<double>(event.pairs.size() + 1);
}
BENCHMARK(BM_ComposeStreamFloor)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
