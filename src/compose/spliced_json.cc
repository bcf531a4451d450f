// Joining member runs and spliced members. The compact writer gives an
// object as "{" + members joined by "," + "}", each member as its quoted
// name, ":" and its value's text, which does not depend on where the value
// sits; so the bodies of separately written runs joined by "," are the body
// of the whole object.
#include "compose/spliced_json.h"

#include "compose/compact_json.h"

namespace compose {
namespace {

void AppendSeparator(std::string& text) {
  if (text.size() > 1) text += ',';
}

// Appends the members of `run`, without the braces the writer puts around.
void AppendRun(std::string& text, const Json::Value& run) {
  if (run.empty()) return;
  const std::string written = ToCompactJson(run);
  AppendSeparator(text);
  text.append(written, 1, written.size() - 2);
}

}  // namespace

std::string JoinMembers(Json::Value* runs, const std::string_view* names, const std::string* const* spliced,
                        size_t count) {
  std::string text = "{";
  for (size_t i = 0; i < count; ++i) {
    AppendRun(text, runs[i]);
    if (!spliced[i]) continue;
    runs[i + 1].removeMember(std::string(names[i]));
    AppendSeparator(text);
    text += '"';
    text.append(names[i]);
    text += "\":";
    text.append(*spliced[i]);
  }
  AppendRun(text, runs[count]);
  text += '}';
  return text;
}

}  // namespace compose
