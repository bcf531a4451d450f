// On Windows two leading separators start a share and stay a pair.
#include "env/path_cases.h"

namespace env_test {

std::vector<PathCase> PlatformPathCases() {
  return {PathCase{u"//a", u"\\\\a", u"\\\\a\\", u"\\"},
          PathCase{u"\\\\server\\x", u"\\\\server\\x", u"\\\\server\\x\\",
                   u"\\\\server"},
          PathCase{u"//server//x/", u"\\\\server\\x\\", u"\\\\server\\x\\",
                   u"\\\\server\\x"}};
}

} // namespace env_test
