// Page lookups by the "pgid" parameter. Parameter values are UTF-8; page ids
// are compared as UTF-16 code units, exactly and case-sensitively.
#include "tracking/page_lookup.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compose/param_string.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "tracking/element_snapshot.h"

namespace {

// The first "&" in [from, end), or end: eight units at a time where SSE2
// is there, then four at a time, each word tested for a unit equal to "&"
// (the lowest flagged lane of the classic zero-lane test is always exact).
const char16_t* FindAmpersand(const char16_t* from, const char16_t* end) {
#if defined(__SSE2__)
  const __m128i ampersands = _mm_set1_epi16(static_cast<short>(u'&'));
  for (; end - from >= 8; from += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, ampersands));
    if (found != 0) return from + std::countr_zero(static_cast<unsigned>(found)) / 2;
  }
#endif
  constexpr uint64_t kLanes = 0x0001000100010001ull;
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  for (; end - from >= 4; from += 4) {
    uint64_t word;
    std::memcpy(&word, from, sizeof word);
    const uint64_t diff = word ^ (kLanes * u'&');
    const uint64_t flagged = (diff - kLanes) & ~diff & kHigh;
    if (flagged == 0) continue;
    if constexpr (std::endian::native == std::endian::little)
      return from + std::countr_zero(flagged) / 16;
    break;
  }
  while (from != end && *from != u'&') ++from;
  return from;
}

// The value of the last piece of a parameter string whose key is "pgid",
// found in one pass: a piece has that key exactly when it starts with
// "pgid=" (its first "=" then follows the key).
std::optional<std::u16string_view> LastPageParamPiece(std::u16string_view text) {
  constexpr std::u16string_view kPrefix = u"pgid=";
  std::optional<std::u16string_view> found;
  const char16_t* const end = text.data() + text.size();
  for (const char16_t* piece = text.data();; ++piece) {
    const char16_t* const stop = FindAmpersand(piece, end);
    const std::u16string_view whole(piece, static_cast<size_t>(stop - piece));
    if (whole.starts_with(kPrefix)) found = whole.substr(kPrefix.size());
    if (stop == end) return found;
    piece = stop;
  }
}

// Whether any unit lies in D800 to DFFF: eight units at a time where SSE2
// is there.
bool HasSurrogate(std::u16string_view text) {
  const char16_t* units = text.data();
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  for (; text.size() - at >= 8; at += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, mask), surrogate)) != 0) return true;
  }
#endif
  for (; at < text.size(); ++at)
    if (units[at] >= 0xD800 && units[at] <= 0xDFFF) return true;
  return false;
}

// The "pgid" parameter as UTF-16; nothing when it is absent or empty. A
// value of the parameter string without surrogates is taken where it lies:
// the UTF-8 round trip of the general path would give it back unchanged.
// Any other value is made in `made`, which the view then shows.
std::optional<std::u16string_view> PageParam(const ElementInfo& element, std::u16string& made) {
  if (element.paramMap.empty()) {
    const std::optional<std::u16string_view> piece = LastPageParamPiece(element.params);
    if (!piece || piece->empty()) return std::nullopt;
    if (!HasSurrogate(*piece)) return piece;
    const std::optional<std::string> pageId = ElementParam(element, "pgid");
    if (!pageId || pageId->empty()) return std::nullopt;
    made = platform::Utf8ToUtf16(*pageId);
    return made;
  }
  const std::optional<std::string_view> pageId = element.paramMap.Find("pgid");
  if (!pageId || pageId->empty()) return std::nullopt;
  made = platform::Utf8ToUtf16(*pageId);
  return made;
}

// The host's current page id of the object of `node`, held while asked, so
// a host that rescans from inside the getter cannot pull it away.
std::u16string HeldPageId(const VisibleTreeNode& node) {
  if (node.element) node.element->AddRef();
  const HostElementRef held(node.element);
  return ReadPageId(held.get());
}

// Whether `size` host units are the units of `pageId`.
bool UnitsEqual(const char16_t* units, size_t size, std::u16string_view pageId) {
  return platform::SameUnits(std::u16string_view(units, size), pageId);
}

// The same against an ASCII page id, whose UTF-16 form is its bytes widened.
bool UnitsEqual(const char16_t* units, size_t size, std::string_view asciiPageId) {
  if (size != asciiPageId.size()) return false;
  for (size_t at = 0; at < size; ++at)
    if (units[at] != static_cast<unsigned char>(asciiPageId[at])) return false;
  return true;
}

// Whether the host's current page id of the object of `node` is `pageId`,
// asked as HeldPageId asks it, compared in the host's own text.
template <class PageIdText>
bool HeldPageIdIs(const VisibleTreeNode& node, PageIdText pageId) {
  if (!node.element) return pageId.empty();
  node.element->AddRef();
  const HostElementRef held(node.element);
  platform::BstrHolder text;
  held.get()->GetPageId(text.Out());
  const std::u16string_view units = platform::BstrView(text.Get());
  return UnitsEqual(units.data(), units.size(), pageId);
}

// The first node of `set` whose host page id is `pageId`. The set's size is
// read again at each step: a host may empty it from inside a getter.
template <class PageIdText>
VisibleTreeNode* FirstWithPageId(const VisibleSet& set, PageIdText pageId) {
  for (size_t at = 0; at < set.size(); ++at) {
    VisibleTreeNode* node = set[at].node;
    if (HeldPageIdIs(*node, pageId)) return node;
  }
  return nullptr;
}

bool IsAscii(std::string_view text) {
  for (const char byte : text)
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  return true;
}

}  // namespace

H5PageMap::~H5PageMap() {
  for (auto& [pageId, page] : pages_)
    if (page.element) page.element->Release();
}

void H5PageMap::Put(const std::u16string& pageId, const VisibleTreeNode& page) {
  if (page.element) page.element->AddRef();
  VisibleTreeNode& entry = pages_[pageId];
  IHostElement* replaced = std::exchange(entry.element, page.element);
  entry.identity = page.identity;
  entry.SetInfo(page.info());
  entry.marked = page.marked;
  entry.visible = page.visible;
  if (replaced) replaced->Release();
}

const VisibleTreeNode* H5PageMap::Find(const std::u16string& pageId) const {
  const auto found = pages_.find(pageId);
  return found == pages_.end() ? nullptr : &found->second;
}

VisibleTreeNode* PageIndex::Find(const ElementInfo& element) {
  std::u16string made;
  const std::optional<std::u16string_view> pageId = PageParam(element, made);
  return pageId ? FindPageId(*pageId) : nullptr;
}

// As PageParam takes a parameter string's "pgid"; a value with a surrogate
// goes the general way, through the node's record.
VisibleTreeNode* PageIndex::Find(const VisibleTreeNode& node) {
  if (node.HasInfo()) return Find(node.info());
  const std::optional<std::u16string_view> piece = LastPageParamPiece(node.params.view());
  if (!piece || piece->empty()) return nullptr;
  if (HasSurrogate(*piece)) return Find(node.info());
  return FindPageId(*piece);
}

VisibleTreeNode* PageIndex::FindPageId(std::u16string_view pageId) {
  if (lastFound_ && UnitsEqual(lastFound_->first.data(), lastFound_->first.size(), pageId))
    return lastFound_->second;
  if (const auto known = firstByPageId_.find(pageId); known != firstByPageId_.end()) {
    lastFound_ = &*known;
    return known->second;
  }
  // Everything before the position has been read, so the first match from
  // here on is the first of the whole set.
  while (read_ < set_.size()) {
    const VisibleEntry& entry = set_[read_++];
    // An entry of this scan that is neither page nor element had no page id.
    if (source_ == Source::kThisScan && entry.kind == VisibleKind::kNone) continue;
    VisibleTreeNode* node = entry.node;
    std::u16string asked;
    if (source_ == Source::kHost) asked = HeldPageId(*node);
    const std::u16string_view read =
        source_ == Source::kHost ? std::u16string_view(asked) : node->pageId.view();
    if (read.empty()) continue;
    const bool match = UnitsEqual(read.data(), read.size(), pageId);
    // Most ids read are known already (the elements a scan has given their
    // page): a key is made only for a new one.
    auto known = firstByPageId_.find(read);
    if (known == firstByPageId_.end())
      known = firstByPageId_
                  .emplace(source_ == Source::kHost ? std::move(asked) : std::u16string(read), node)
                  .first;
    if (match) {
      lastFound_ = &*known;
      return known->second;
    }
  }
  return nullptr;
}

// A single lookup reads page ids up to the first match and keeps none.
// An ASCII "pgid" of the parameter map is compared as the map holds it,
// with no UTF-16 copy made.
VisibleTreeNode* FindPageNode(const ElementInfo& element, const VisibleSet& set) {
  if (!element.paramMap.empty()) {
    const std::optional<std::string_view> mapped = element.paramMap.Find("pgid");
    if (mapped && !mapped->empty() && IsAscii(*mapped)) return FirstWithPageId(set, *mapped);
  }
  std::u16string made;
  const std::optional<std::u16string_view> pageId = PageParam(element, made);
  return pageId ? FirstWithPageId(set, *pageId) : nullptr;
}

const VisibleTreeNode* FindH5PageNode(const ElementInfo& element, const H5PageMap& pages) {
  std::u16string made;
  const std::optional<std::u16string_view> pageId = PageParam(element, made);
  return pageId ? pages.Find(std::u16string(*pageId)) : nullptr;
}

bool PageIdMatches(const ElementInfo& element, const std::u16string& pageId) {
  if (pageId.empty()) return false;
  std::u16string made;
  const std::optional<std::u16string_view> named = PageParam(element, made);
  return named && *named == pageId;
}

bool IsH5Page(const ElementInfo& element) {
  if (element.params.empty()) return false;
  const ParamMap params = ParseParamString(element.params);
  const auto found = params.find("is_h5_page");
  return found != params.end() && found->second == "1";
}
