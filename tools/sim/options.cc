// Command-line parsing of the simulator.
#include "sim/options.h"

namespace sim {

const char kUsage[] =
    "usage: tallyhawk-sim [options] [SCENARIO.scn]\n"
    "Plays a scripted session of a desktop video client against the reporter on\n"
    "virtual time and prints every delivered event. Without a file it plays the\n"
    "built-in session (examples/video-client.scn).\n"
    "\n"
    "  --json              one JSON object per event: {\"t\", \"event\", \"params\"}\n"
    "  -v, --verbose       every key of each event, udf_kv pretty-printed\n"
    "  --stable            every key, values that vary between runs or machines\n"
    "                      (time stamps, sequence and session ids, device\n"
    "                      values) as *, events of one burst in a fixed order\n"
    "  --settings-dir DIR  keep the settings file under DIR (default: a fresh\n"
    "                      temporary folder, removed at exit)\n"
    "  --keep              do not remove the temporary settings folder\n"
    "  --inspect           turn the inspection switch on before the start, so a\n"
    "                      running tallyhawk-inspect shows the events live\n"
    "  --render FILE.svg   draw the last scan: every object coloured by verdict\n"
    "  -h, --help          this text\n";

bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::optional<std::string>* slot) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *slot = args[++i];
      return true;
    };
    if (arg == "--json") {
      options->json = true;
    } else if (arg == "-v" || arg == "--verbose") {
      options->verbose = true;
    } else if (arg == "--stable") {
      options->stable = true;
    } else if (arg == "--keep") {
      options->keep = true;
    } else if (arg == "--inspect") {
      options->inspect = true;
    } else if (arg == "-h" || arg == "--help") {
      options->help = true;
    } else if (arg == "--settings-dir") {
      if (!value(&options->settingsDir)) return false;
    } else if (arg == "--render") {
      if (!value(&options->renderFile)) return false;
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + arg;
      return false;
    } else if (options->scenarioFile) {
      *error = "only one scenario file can be played";
      return false;
    } else {
      options->scenarioFile = arg;
    }
  }
  return true;
}

}  // namespace sim
