// tallyhawk-sim: a scripted desktop video client that loads the reporter,
// plays a scenario of host actions on virtual time and prints every
// delivered event. Exit status: 0 played, 1 the reporter could not start or
// an output could not be written, 2 bad command line or scenario; killed by
// SIGINT, SIGTERM, SIGHUP or SIGPIPE it first removes what it made.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/testing/virtual_clock.h"
#include "sim/default_scenario.h"
#include "sim/options.h"
#include "sim/output.h"
#include "sim/output_file.h"
#include "sim/process.h"
#include "sim/scenario.h"
#include "sim/session.h"
#include "sim/settings_file.h"
#include "sim/settings_folder.h"
#include "sim/stop_signals.h"
#include "sim/svg_render.h"

namespace {

constexpr char kDefaultSettingsName[] = "tallyhawk-sim";

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return !in.bad();
}

std::string SettingsBaseName(const sim::Scenario& scenario) {
  for (const auto& action : scenario.actions)
    if (action.verb == "settings-name") return action.args[0];
  return kDefaultSettingsName;
}

// Writes the start-up settings; false names what failed in `error`.
bool PrepareSettings(const sim::Scenario& scenario, const std::string& path, bool inspect,
                     std::string* error) {
  for (const auto& action : scenario.actions) {
    if (action.verb != "setting") continue;
    if (!sim::SetIniValue(path, action.args[0], action.args[1], action.args[2])) {
      *error = "cannot write " + path;
      return false;
    }
  }
  if (inspect && !sim::SetIniValue(path, "zr_jw_spy_tool", "switch", "1")) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

int Fail(int status, const std::string& message) {
  std::cerr << "tallyhawk-sim: " << message << "\n";
  return status;
}

std::string FormatBatch(const sim::Options& options,
                        const std::vector<fakehost::RecordedEvent>& batch) {
  std::string text;
  if (options.stable) {
    for (const auto& line : sim::StableBatch(batch)) text += line;
    return text;
  }
  for (const auto& event : batch)
    text += options.json ? sim::FormatJsonLine(event, options.decode)
                         : sim::FormatTimeline(event, options.verbose);
  return text;
}

// How a play ended, beyond its exit status.
struct Outcome {
  int status = 0;
  bool outputGone = false;  // standard output's reader went away
};

Outcome Run(const sim::Options& options, const sim::Scenario& scenario, const std::string& folder,
            sim::OutputFile* picture) {
  sim::UseSettingsFolder(folder);
  const std::string baseName = SettingsBaseName(scenario);
  std::string error;
  if (!PrepareSettings(scenario, sim::SettingsFilePath(folder, baseName), options.inspect, &error))
    return {Fail(1, error)};
  // Both live until the process ends: the reporter keeps using the clock and
  // the host objects the session registered.
  static auto* clock = new platform::VirtualClock();
  static auto* session = new sim::Session(*clock);
  FILE* events = sim::SeparateEventStream();
  if (!session->Start(baseName)) return {Fail(1, "the reporter could not be started")};
  if (picture) session->KeepPicture(options.renderAtMs);
  Outcome outcome;
  session->Play(
      scenario,
      [&options, events, &outcome](const std::vector<fakehost::RecordedEvent>& batch) {
        const std::string text = FormatBatch(options, batch);
        const bool written =
            std::fwrite(text.data(), 1, text.size(), events) == text.size() && std::fflush(events) == 0;
        if (written || sim::StopSignal() != 0) return written;
        outcome.outputGone = sim::OutputWentAway();
        if (!outcome.outputGone) outcome.status = Fail(1, "cannot write the events");
        return false;
      },
      [] { return sim::StopSignal() != 0; });
  if (outcome.status != 0 || outcome.outputGone || sim::StopSignal() != 0) return outcome;
  if (picture) {
    const sim::ScanRecord* scan = session->Picture();
    if (!scan && options.renderAtMs) {
      picture->Discard();
      return {Fail(1, "no scan ran at or after " + sim::FormatTime(*options.renderAtMs))};
    }
    sim::ScanRecord none;
    none.atMs = -1;
    if (!picture->Write(sim::RenderSvg(scan ? *scan : none), &error)) return {Fail(1, error)};
  }
  return outcome;
}

// The settings folder to use: a relative --settings-dir is made absolute,
// since the settings location ignores a relative config folder.
std::string SettingsFolder(const sim::Options& options) {
  if (!options.settingsDir) return sim::MakeTempFolder();
  std::error_code failed;
  const auto folder = std::filesystem::absolute(*options.settingsDir, failed);
  return failed ? std::string() : folder.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  sim::PrepareStandardStreams();
  sim::CatchStopSignals();
  sim::Options options;
  std::string error;
  if (!sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::cerr << "tallyhawk-sim: " << error << "\n" << sim::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << sim::kUsage;
    return 0;
  }
  std::string text = sim::kDefaultScenario;
  std::string name = sim::kDefaultScenarioName;
  if (options.scenarioFile) {
    name = *options.scenarioFile;
    if (!ReadFile(name, &text)) return Fail(2, "cannot read " + name);
  }
  sim::ParseError parseError;
  const auto scenario = sim::ParseScenario(text, name, &parseError);
  if (!scenario) return Fail(2, parseError.ToString());

  sim::OutputFile picture;
  if (options.renderFile && !picture.Open(*options.renderFile, &error)) return Fail(1, error);
  const bool temporary = !options.settingsDir;
  const std::string folder = SettingsFolder(options);
  if (folder.empty()) return Fail(1, "cannot make the settings folder");
  const Outcome outcome = Run(options, *scenario, folder, options.renderFile ? &picture : nullptr);
  picture.Discard();
  if (temporary && !options.keep) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  } else if (temporary) {
    std::cerr << "tallyhawk-sim: settings kept in " << folder << "\n";
  }
  if (sim::StopSignal() != 0) sim::DieBy(sim::StopSignal());
  if (outcome.outputGone) sim::DieOfClosedOutput();
  return outcome.status;
}
