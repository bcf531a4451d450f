// Paint order and label placement of the scan picture.
#include "sim/scene_layout.h"


namespace sim {
namespace {

constexpr int64_t kInset = 3;

bool Within(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

Box Moved(const Box& size, int64_t x, int64_t y) {
  return {x, y, x + size.right, y + size.bottom};
}

// Spots for a label of `size` on `box`: its four inside corners, then just
// above and just below it.
std::vector<Box> Candidates(const Box& box, const Box& size) {
  const int64_t w = size.right, h = size.bottom;
  return {Moved(size, box.left + kInset, box.top + 1),
          Moved(size, box.right - kInset - w, box.top + 1),
          Moved(size, box.left + kInset, box.bottom - 1 - h),
          Moved(size, box.right - kInset - w, box.bottom - 1 - h),
          Moved(size, box.left, box.top - 1 - h),
          Moved(size, box.left, box.bottom + 1)};
}

}  // namespace

Box BoxOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

bool Intersect(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<size_t> PaintOrder(const std::vector<NodeView>& views) {
  // Children of each view, and the roots, from pre-order and depth.
  std::vector<std::vector<size_t>> children(views.size());
  std::vector<size_t> roots, open;
  for (size_t i = 0; i < views.size(); ++i) {
    while (!open.empty() && views[open.back()].depth >= views[i].depth) open.pop_back();
    (open.empty() ? roots : children[open.back()]).push_back(i);
    open.push_back(i);
  }
  // Depth first without recursion: a level's hidden members, then its
  // shown ones, go on the stack in reverse so they come off in order.
  std::vector<size_t> order, pending;
  auto push = [&](const std::vector<size_t>& level) {
    for (const bool hidden : {false, true})
      for (auto it = level.rbegin(); it != level.rend(); ++it)
        if ((views[*it].verdict == Verdict::kHidden) == hidden) pending.push_back(*it);
  };
  push(roots);
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    order.push_back(i);
    push(children[i]);
  }
  return order;
}

Box LabelSize(const std::string& text) {
  int64_t chars = 0;
  for (const unsigned char c : text) chars += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
  return {0, 0, chars * kCharWidth + 2, kLabelHeight};
}

std::vector<Box> PlaceLabels(const std::vector<NodeView>& views,
                             const std::vector<std::string>& texts,
                             const std::vector<size_t>& paintOrder) {
  std::vector<Box> places(views.size());
  std::vector<Box> placed;
  const bool avoid = views.size() <= kLabelAvoidLimit;
  for (size_t rank = 0; rank < paintOrder.size(); ++rank) {
    const size_t i = paintOrder[rank];
    const Box box = BoxOf(views[i].rect);
    const std::vector<Box> spots = Candidates(box, LabelSize(texts[i]));
    places[i] = spots[0];
    for (size_t s = 0; avoid && s < spots.size(); ++s) {
      const Box& spot = spots[s];
      if (s < 4 && !Within(spot, box)) continue;
      bool clear = true;
      for (size_t later = rank + 1; clear && later < paintOrder.size(); ++later) {
        clear = !Intersect(spot, BoxOf(views[paintOrder[later]].rect));
      }
      for (size_t p = 0; clear && p < placed.size(); ++p) clear = !Intersect(spot, placed[p]);
      if (clear || s + 1 == spots.size()) {
        places[i] = clear ? spot : spots[4];
        break;
      }
    }
    placed.push_back(places[i]);
  }
  return places;
}

}  // namespace sim
