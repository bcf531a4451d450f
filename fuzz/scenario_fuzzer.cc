// The simulator's scenario parser: any text is either accepted, with every
// action on a line of the text in order, or refused with a message that
// names a line inside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  sim::ParseError error;
  const auto scenario = sim::ParseScenario(text, "fuzz.scn", &error);
  if (!scenario) {
    FUZZ_CHECK(error.line >= 1 && error.line <= lines);
    FUZZ_CHECK(!error.message.empty());
    return 0;
  }
  int previous = 0;
  for (const sim::Action& action : scenario->actions) {
    FUZZ_CHECK(action.line > previous && action.line <= lines);
    previous = action.line;
  }
  return 0;
}
