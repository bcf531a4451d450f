// tallyhawk-inspect: shows the inspection copy of every event the module
// delivers, live. Listens where the module sends (see
// include/tallyhawk/monitor.h) until Ctrl-C or SIGTERM, then removes its
// socket (on Windows, its window).
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "monitor_message.h"
#include "platform/monitor_listener.h"
#include "platform/text.h"
#include "standard_streams.h"
#include "stop.h"
#include "tallyhawk/monitor.h"

namespace {

// Parses the command line, opens the listener, then prints each received message as text or JSON
// until receiving stops or standard output fails. Events go to standard output and diagnostics to
// standard error, so piped output holds only events. The exit code tells the outcomes apart: 0 for
// a normal stop or for help, 1 when another inspector holds the place, 2 for other failures and 64
// for a bad command line.
constexpr int kExitAlreadyListening = 1;
constexpr int kExitFailed = 2;
constexpr int kExitUsage = 64;

int Usage(std::FILE* to, int code) {
  std::fputs(
      "usage: tallyhawk-inspect [-j|--json]\n"
      "Prints each event the reporter delivers while its inspection switch is on:\n"
      "the event name, then one \"key = value\" line per parameter; with --json,\n"
      "one {\"event\", \"params\", \"raw\"} object per line.\n",
      to);
  return code;
}

int ReportOpenFailure(platform::InspectionListener::OpenResult result,
                      const platform::InspectionListener& listener) {
  using Result = platform::InspectionListener::OpenResult;
  if (result == Result::kAlreadyListening) {
    std::fprintf(stderr, "tallyhawk-inspect: another inspector is already listening on %s\n",
                 listener.Location().c_str());
    return kExitAlreadyListening;
  }
  if (result == Result::kNoPlace) {
    std::fputs(
        "tallyhawk-inspect: no private runtime directory (XDG_RUNTIME_DIR must be a 0700 "
        "directory of this user, and the socket path must fit a socket address)\n",
        stderr);
  } else {
    std::fprintf(stderr, "tallyhawk-inspect: cannot listen on %s: %s\n",
                 listener.Location().c_str(), std::strerror(errno));
  }
  return kExitFailed;
}

// Prints until interrupted; false if standard output went away.
bool PrintEvents(platform::InspectionListener& listener, bool json) {
  std::string text;
  // Receive returning false is the normal way out, and main turns it into exit code 0.
  while (listener.Receive(&text)) {
    const inspect::Event event = inspect::ParseMessage(text);
    const std::string out = json ? inspect::FormatJson(event, text) : inspect::FormatText(event);
    // Flushing after each event lets a reader on a pipe see it at once, and reveals a closed
    // output at the first event that cannot be written.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
      return false;
  }
  return true;
}

// A bad command line: what is wrong, then the usage.
int Refuse(const std::string& what) {
  std::fprintf(stderr, "tallyhawk-inspect: %s\n", what.c_str());
  return Usage(stderr, kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
  static const option kLong[] = {{"json", no_argument, nullptr, 'j'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {nullptr, 0, nullptr, 0}};
  inspect::UseBinaryStandardStreams();
  bool json = false;
  // Silences getopt's own messages, so that Refuse words every complaint.
  opterr = 0;
  for (int code; (code = getopt_long(argc, argv, "jh", kLong, nullptr)) != -1;) {
    if (code == 'j') {
      json = true;
    } else if (code == 'h') {
      return Usage(stdout, 0);
    } else {
      // For a long option this is the word getopt has just consumed, including any "=value" part.
      const std::string word = argv[optind - 1];
      // A known letter here is a long option given a value.
      if ((optopt == 'j' || optopt == 'h') && word.rfind("--", 0) == 0)
        return Refuse(word.substr(0, word.find('=')) + " takes no value");
      // optopt holds the letter of an unknown short option and is 0 for an unknown long one. So
      // "-x" is reported as "-x", and "--foo=1" as "--foo".
      return Refuse("unknown option " + (optopt ? std::string("-") + char(optopt)
                                                : word.substr(0, word.find('='))));
    }
  }
  if (optind < argc) return Refuse(std::string("unexpected argument ") + argv[optind]);
  // Has to come before the first output on the stream; the help path prints earlier but returns at
  // once.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  platform::InspectionListener listener;
  const auto result = listener.Open(platform::Utf8ToUtf16(tallyhawk::inspection::kWindowClass),
                                    platform::Utf8ToUtf16(tallyhawk::inspection::kWindowTitle));
  if (result != platform::InspectionListener::OpenResult::kListening)
    return ReportOpenFailure(result, listener);
  // Registered only once the listener is open, so a stop request has something to interrupt.
  inspect::InterruptOnStop(&listener);
  std::fprintf(stderr, "tallyhawk-inspect: listening on %s\n", listener.Location().c_str());
  const bool printed = PrintEvents(listener, json);
  // The pointer is withdrawn before the listener is closed and goes out of scope, so the stop code
  // does not keep the address of a dead local.
  inspect::InterruptOnStop(nullptr);
  listener.Close();
  return printed ? 0 : kExitFailed;
}
