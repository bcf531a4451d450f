// Command-line parsing of the simulator, through getopt_long: long options
// take "--name value" or "--name=value", short ones bundle ("-js"), and
// "--" ends the options.
#include "sim/options.h"

#include <getopt.h>

#include <cstring>

#include "sim/scenario.h"

namespace sim {

// Reads the command line into Options and holds the help text. ParseOptions builds a writable argv
// and loops over getopt_long; each code goes to Store, which checks the value and sets one field,
// or to Complaint, which words the error. Words left over name the scenario, and CheckCombination
// comes last because it needs the finished fields. The first failure ends the parse, leaving
// fields set so far as they are. The scan lives in getopt's globals (optind, optopt, optarg), so
// two parses must not overlap.
const char kUsage[] =
    "usage: tallyhawk-sim [options] [--] [SCENARIO.scn]\n"
    "Plays a scripted session of a desktop video client against the reporter on\n"
    "virtual time and prints every delivered event. Without a file it plays the\n"
    "built-in session (examples/video-client.scn).\n"
    "\n"
    "Output (one of):\n"
    "  (none)              a timeline: time, event name and its own keys\n"
    "  -j, --json          one JSON object per event: {\"t\", \"event\", \"params\"},\n"
    "                      \"params\" holding exactly the delivered pairs\n"
    "  -v, --verbose       every key of each event, udf_kv pretty-printed\n"
    "  -s, --stable        every key, values that vary between runs or machines\n"
    "                      (time stamps, sequence and session ids, device\n"
    "                      values) as *, events of one burst in a fixed order\n"
    "      --decode        with --json: \"udf_kv\" as a JSON object, not its text\n"
    "\n"
    "  -d, --settings-dir=DIR  keep the settings file under DIR (default: a fresh\n"
    "                      temporary folder, removed at exit)\n"
    "  -k, --keep          do not remove the temporary settings folder\n"
    "  -i, --inspect       turn the inspection switch on before the start, so a\n"
    "                      running tallyhawk-inspect shows the events live\n"
    "  -r, --render=FILE.svg  draw the last scan: every object coloured by\n"
    "                      verdict, the scan's events marked on their boxes\n"
    "      --render-at=T   with --render: the first scan at or after virtual\n"
    "                      time T (1500ms, 2s, 16m)\n"
    "  -h, --help          this text\n"
    "\n"
    "Times are virtual: events are stamped when the worker delivers them, on a\n"
    "timeline of its own that its launch pauses move; the host's clock moves\n"
    "only with \"wait\".\n"
    "Exit status: 0 played, 1 the reporter could not start or an output could\n"
    "not be written, 2 bad command line or scenario.\n";

namespace {

// Numbered from 256, above the letters used as codes, so a long-only option cannot collide with a
// short one. Complaint relies on the same bound.
enum LongOnly { kDecode = 256, kRenderAt };

// The leading ":" makes getopt_long return ':' for a missing value instead of '?'; a ":" after a
// letter means that it takes a value. Letters here, the codes in kLong and the cases in Store have
// to agree.
constexpr char kShort[] = ":jvsd:kir:h";
// The last column is the code that Store switches on, so "--json" and "-j" take the same path. The
// all-zero entry ends the table for getopt_long.
const option kLong[] = {
    {"json", no_argument, nullptr, 'j'},
    {"verbose", no_argument, nullptr, 'v'},
    {"stable", no_argument, nullptr, 's'},
    {"decode", no_argument, nullptr, kDecode},
    {"settings-dir", required_argument, nullptr, 'd'},
    {"keep", no_argument, nullptr, 'k'},
    {"inspect", no_argument, nullptr, 'i'},
    {"render", required_argument, nullptr, 'r'},
    {"render-at", required_argument, nullptr, kRenderAt},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// What was wrong with the word getopt_long stopped at. It has passed the
// word of a long option, and the word of a short one when the option needed
// a value; a short letter it did not know is named by itself.
std::string Complaint(int code, char* const* argv) {
  const std::string word = argv[optind - 1];
  const bool longOption = word.rfind("--", 0) == 0;
  // A BSD getopt_long (MinGW's) reports a value given to an option that
  // takes none with ':' too; a word that carries its value lacks none.
  const bool carriesValue = longOption && word.find('=') != std::string::npos;
  // In a bundle the letter comes from optopt: "-jd" without a value gives "-d needs a value".
  if (code == ':' && !carriesValue)
    return (longOption ? word : std::string("-") + char(optopt)) + " needs a value";
  // strchr would also find the colons of kShort and, for 0, its terminating NUL, so both are ruled
  // out first. "--json=1" arrives with 'j' and "--decode=1" with 256, both known; an unknown long
  // option leaves 0.
  const bool known = optopt >= 256 || (optopt > 0 && optopt != ':' && std::strchr(kShort, optopt));
  if (!known && optopt != 0) return std::string("unknown option -") + char(optopt);
  // Drops a value from the message: "--json=1" is reported as "--json". Without "=" the find gives
  // npos and the whole word stays.
  const std::string name = word.substr(0, word.find('='));
  return known ? name + " takes no value" : "unknown option " + name;
}

// `value` is read only in the cases whose option requires one, as getopt_long has none to give for
// the others. When an option is repeated, the last value wins.
bool Store(int code, const char* value, Options* options, std::string* error) {
  switch (code) {
    case 'j': options->json = true; return true;
    case 'v': options->verbose = true; return true;
    case 's': options->stable = true; return true;
    case kDecode: options->decode = true; return true;
    case 'k': options->keep = true; return true;
    case 'i': options->inspect = true; return true;
    case 'h': options->help = true; return true;
    case 'd':
      // "--settings-dir=" does carry a value for getopt_long, an empty one, so it has to be
      // refused here.
      if (!*value) {
        *error = "--settings-dir needs a folder";
        return false;
      }
      options->settingsDir = value;
      return true;
    case 'r':
      if (!*value) {
        *error = "--render needs a file";
        return false;
      }
      options->renderFile = value;
      return true;
    case kRenderAt: {
      uint32_t ms = 0;
      if (!ParseDuration(value, &ms)) {
        *error = std::string("--render-at: bad time \"") + value + "\" (e.g. 1500ms, 2s, 16m)";
        return false;
      }
      options->renderAtMs = ms;
      return true;
    }
  }
  return false;
}

// Options that mean nothing, or two things at once, together.
bool CheckCombination(const Options& o, std::string* error) {
  // Each flag counts as 0 or 1, so "-js" adds up to 2 and is refused.
  if (int(o.json) + int(o.verbose) + int(o.stable) > 1)
    *error = "--json, --verbose and --stable are different outputs; choose one";
  else if (o.decode && !o.json)
    *error = "--decode applies to --json only";
  else if (o.renderAtMs && !o.renderFile)
    *error = "--render-at needs --render";
  else if (o.keep && o.settingsDir)
    *error = "--keep applies to the temporary folder; a --settings-dir is always kept";
  else
    return true;
  return false;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  // Stands in for the program name, since getopt_long starts reading at index 1.
  std::vector<std::string> words{"tallyhawk-sim"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings, so `words` must be complete before this loop and must
  // not grow after it.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  optind = 0;  // a fresh scan, also when called again
  // Keeps getopt_long from printing its own message; Complaint supplies the text instead.
  opterr = 0;
  for (int code; (code = getopt_long(argc, argv.data(), kShort, kLong, nullptr)) != -1;) {
    if (code == '?' || code == ':') {
      *error = Complaint(code, argv.data());
      return false;
    }
    if (!Store(code, optarg, options, error)) return false;
  }
  // getopt_long by default moves words that are no options behind the others, so "a.scn -j" and
  // "-j a.scn" read the same.
  for (int i = optind; i < argc; ++i) {
    if (options->scenarioFile) {
      *error = std::string("only one scenario file can be played (") + argv[i] + ")";
      return false;
    }
    options->scenarioFile = argv[i];
  }
  // Options may come in any order, so a pair can be judged only after the scan. This applies with
  // --help too.
  return CheckCombination(*options, error);
}

}  // namespace sim
