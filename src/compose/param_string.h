// Parameter strings: the "key=value&key=value" texts that host objects carry
// in ElementInfo::params, and the user-defined pairs of an ElementInfo.
#ifndef TALLYHAWK_COMPOSE_PARAM_STRING_H
#define TALLYHAWK_COMPOSE_PARAM_STRING_H

#include <optional>
#include <string>
#include <string_view>

#include "compose/element_info.h"
#include "compose/param_map.h"

namespace compose {

// Calls visit(key, value) for each piece of `text` in order. Pieces are the
// texts between "&"s, empty ones included; an empty text has none. A piece
// splits at its first "="; without one, its key is empty and the whole
// piece is the value. Callers store with replace semantics, so a later
// piece wins.
template <typename Visit>
void ForEachParamPiece(std::u16string_view text, Visit&& visit) {
  if (text.empty()) return;
  size_t start = 0;
  while (true) {
    const size_t amp = text.find(u'&', start);
    const std::u16string_view piece =
        text.substr(start, amp == std::u16string_view::npos ? std::u16string_view::npos : amp - start);
    const size_t eq = piece.find(u'=');
    if (eq == std::u16string_view::npos)
      visit(std::u16string_view(), piece);
    else
      visit(piece.substr(0, eq), piece.substr(eq + 1));
    if (amp == std::u16string_view::npos) return;
    start = amp + 1;
  }
}

}  // namespace compose

// The pairs of a parameter string, converted to UTF-8 unchanged otherwise
// (no trimming, no percent decoding); a later duplicate key wins.
ParamMap ParseParamString(std::u16string_view text);

// The value of the user-defined pair `key`, which must be plain ASCII:
// looked up in `info.paramMap` when that is non-empty, else among the pieces
// of `info.params` (a later piece wins), converting only the value found.
// Nothing when there is no such pair.
std::optional<std::string> ElementParam(const ElementInfo& info, std::string_view key);

#endif
