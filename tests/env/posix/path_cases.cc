// On POSIX a run of leading separators is the one root.
#include "env/path_cases.h"

namespace env_test {

std::vector<PathCase> PlatformPathCases() {
  return {PathCase{u"//a", u"/a", u"/a/", u""},
          PathCase{u"\\\\server\\x", u"/server/x", u"/server/x/", u"/server"}};
}

} // namespace env_test
