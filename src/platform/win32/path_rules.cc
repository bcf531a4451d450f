// Windows paths: "\" is written, "/" is read as a separator too. A root is
// a drive and its separator ("C:\"), a share ("\\server\share\"), or a
// lone separator (the current drive's root).
#include "platform/path_rules.h"

namespace platform::path {
namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The end of the name that starts at `from`: the next separator or the end.
size_t NameEnd(std::u16string_view path, size_t from) {
  while (from < path.size() && !IsSeparator(path[from])) ++from;
  return from;
}

}  // namespace

char16_t Separator() { return u'\\'; }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t RootLength(std::u16string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) return 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // \\server\share\ : both names must be there.
    const size_t server = NameEnd(path, 2);
    if (server == 2 || server >= path.size()) return 0;
    const size_t share = NameEnd(path, server + 1);
    if (share == server + 1) return 0;
    return share < path.size() ? share + 1 : share;
  }
  return !path.empty() && IsSeparator(path.front()) ? 1 : 0;
}

std::u16string Normalize(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  size_t i = 0;
  // A share's leading pair stays a pair; more separators after it go.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    out.append(2, Separator());
    for (i = 2; i < path.size() && IsSeparator(path[i]); ++i) {
    }
  }
  for (; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) {
      out.push_back(path[i]);
    } else if (out.empty() || out.back() != Separator()) {
      out.push_back(Separator());
    }
  }
  return out;
}

}  // namespace platform::path
