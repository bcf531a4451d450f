// tallyhawk-sim: a scripted desktop video client that loads the reporter,
// plays a scenario of host actions on virtual time and prints every
// delivered event. Exit status: 0 played, 1 the reporter could not start or
// an output could not be written, 2 bad command line or scenario.
#include <unistd.h>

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
#include "sim/scenario.h"
#include "sim/session.h"
#include "sim/settings_file.h"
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

std::string MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tallyhawk-sim-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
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

// The reporter's worker pool writes diagnostic lines to standard output.
// They go to standard error instead, so that standard output carries the
// events only; the returned stream writes to the original standard output.
FILE* SeparateEventStream() {
  std::fflush(stdout);
  const int events = dup(STDOUT_FILENO);
  if (events < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return stdout;
  FILE* stream = fdopen(events, "w");
  return stream ? stream : stdout;
}

int Fail(int status, const std::string& message) {
  std::cerr << "tallyhawk-sim: " << message << "\n";
  return status;
}

int Run(const sim::Options& options, const sim::Scenario& scenario, const std::string& folder) {
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string baseName = SettingsBaseName(scenario);
  std::string error;
  if (!PrepareSettings(scenario, sim::SettingsFilePath(folder, baseName), options.inspect, &error))
    return Fail(1, error);
  // Both live until the process ends: the reporter keeps using the clock and
  // the host objects the session registered.
  static auto* clock = new platform::VirtualClock();
  static auto* session = new sim::Session(*clock);
  FILE* events = SeparateEventStream();
  if (!session->Start(baseName)) return Fail(1, "the reporter could not be started");
  session->Play(scenario, [&options, events](const std::vector<fakehost::RecordedEvent>& batch) {
    std::string text;
    if (options.stable && !options.json) {
      for (const auto& line : sim::StableBatch(batch)) text += line;
    } else {
      for (const auto& event : batch)
        text += options.json ? sim::FormatJsonLine(event) : sim::FormatTimeline(event, options.verbose);
    }
    std::fwrite(text.data(), 1, text.size(), events);
    std::fflush(events);
  });
  if (options.renderFile) {
    std::ofstream out(*options.renderFile, std::ios::trunc);
    out << sim::RenderSvg(session->LastScan());
    if (!out.flush()) return Fail(1, "cannot write " + *options.renderFile);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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

  const bool temporary = !options.settingsDir;
  const std::string folder = temporary ? MakeTempFolder() : *options.settingsDir;
  if (folder.empty()) return Fail(1, "cannot make a temporary settings folder");
  const int status = Run(options, *scenario, folder);
  if (temporary && !options.keep) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  } else if (temporary) {
    std::cerr << "tallyhawk-sim: settings kept in " << folder << "\n";
  }
  return status;
}
