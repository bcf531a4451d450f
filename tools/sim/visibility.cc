// The visibility rules applied to the simulator's own UI objects. The tree
// is held flat in pre-order (a subtree is a run of nodes), so no step
// recurses and every step is linear in the number of objects, apart from
// the sibling cover test; deep or wide UIs cost no stack.
#include "sim/visibility.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace sim {
namespace {

using fakehost::FakeElement;

constexpr size_t kNone = std::numeric_limits<size_t>::max();

struct Node {
  FakeElement* element;
  NodeView view;
  size_t parent = kNone;
  size_t end = 0;  // one past the last node of the subtree
  std::vector<size_t> children;
  bool marked = false;
  bool collectable = true;  // still visible after pruning
};

bool Shown(const FakeElement& element) { return !element.Hidden() && element.Visible(); }

// Widths and differences of 32-bit coordinates need 33 bits.
int64_t Span(LONG from, LONG to) { return int64_t{to} - from; }

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

// Gives the subtree of `i` the verdict, its own at `i`, inherited below.
void SetVerdict(std::vector<Node>& nodes, size_t i, Verdict verdict) {
  for (size_t j = i; j < nodes[i].end; ++j) {
    nodes[j].view.verdict = verdict;
    nodes[j].view.ownVerdict = j == i;
    nodes[j].collectable = false;
  }
}

NodeView ViewOf(FakeElement* element, int depth, const void* context, IdOf idOf) {
  NodeView view;
  view.id = idOf(context, element);
  view.rect = element->Rect();
  view.depth = depth;
  view.params = element->Params().value_or("");
  view.elementId = element->ElementId().value_or("");
  view.pageId = element->PageId().value_or("");
  view.hasElementId = !view.elementId.empty();
  view.hasPageId = !view.pageId.empty();
  view.label = view.hasElementId ? "eid " + view.elementId
               : view.hasPageId  ? "pgid " + view.pageId
                                 : "";
  return view;
}

// The window's tree in pre-order, with parents, children and subtree ends.
std::vector<Node> Build(FakeElement* window, const void* context, IdOf idOf) {
  std::vector<Node> nodes;
  std::vector<std::pair<FakeElement*, size_t>> pending{{window, kNone}};
  while (!pending.empty()) {
    auto [element, parent] = pending.back();
    pending.pop_back();
    const int depth = parent == kNone ? 0 : nodes[parent].view.depth + 1;
    nodes.push_back({element, ViewOf(element, depth, context, idOf), parent, 0, {}, false, true});
    const size_t self = nodes.size() - 1;
    if (parent != kNone) nodes[parent].children.push_back(self);
    const std::vector<FakeElement*> children = element->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, self});
  }
  // Children follow their parent in pre-order, so a backward pass sees
  // every child before its parent.
  for (size_t i = nodes.size(); i-- > 0;) {
    Node& node = nodes[i];
    node.end = node.children.empty() ? i + 1 : nodes[node.children.back()].end;
    node.marked = node.view.hasElementId || node.view.hasPageId;
    // A hidden child is dropped while the tree is built, so its ids mark nothing.
    for (const size_t c : node.children)
      node.marked = node.marked || (Shown(*nodes[c].element) && nodes[c].marked);
  }
  for (size_t i = 0; i < nodes.size();) {
    if (Shown(*nodes[i].element)) {
      ++i;
      continue;
    }
    SetVerdict(nodes, i, Verdict::kHidden);
    i = nodes[i].end;
  }
  return nodes;
}

// Where every ancestor of a node lies, folded: a rectangle overlaps each
// ancestor when it overlaps the largest left and top and the smallest right
// and bottom among them, all of them having an area.
// Without ancestors, bounds just beyond the 32-bit range that every
// rectangle overlaps.
struct Ancestors {
  static constexpr int64_t kBelow = int64_t{std::numeric_limits<LONG>::min()} - 1;
  static constexpr int64_t kBeyond = int64_t{std::numeric_limits<LONG>::max()} + 1;
  int64_t maxLeft = kBelow;
  int64_t maxTop = kBelow;
  int64_t minRight = kBeyond;
  int64_t minBottom = kBeyond;
  bool allHaveArea = true;

  Ancestors With(const RECT& r) const {
    return {std::max<int64_t>(maxLeft, r.left), std::max<int64_t>(maxTop, r.top),
            std::min<int64_t>(minRight, r.right), std::min<int64_t>(minBottom, r.bottom),
            allHaveArea && Span(r.left, r.right) >= 1 && Span(r.top, r.bottom) >= 1};
  }
  bool Overlap(const RECT& r) const {
    return Span(r.left, r.right) >= 1 && Span(r.top, r.bottom) >= 1 && allHaveArea &&
           r.right - maxLeft >= 1 && minRight - r.left >= 1 && r.bottom - maxTop >= 1 &&
           minBottom - r.top >= 1;
  }
};

bool CoveredBySibling(const std::vector<Node>& nodes, size_t i) {
  const Node& node = nodes[i];
  if (node.parent == kNone) return false;
  const auto& siblings = nodes[node.parent].children;
  for (auto it = std::find(siblings.begin(), siblings.end(), i) + 1; it != siblings.end(); ++it) {
    const FakeElement& sibling = *nodes[*it].element;
    if (!Shown(sibling) || node.element->StackOrder() < sibling.StackOrder()) continue;
    if (Contains(sibling.Rect(), node.view.rect)) return true;
  }
  return false;
}

// Pre-order: a node is checked after all its ancestors and before its
// descendants, as the recursive rule has it.
void Prune(std::vector<Node>& nodes) {
  std::vector<Ancestors> above(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (node.parent != kNone) above[i] = above[node.parent].With(nodes[node.parent].view.rect);
    if (!node.marked || !node.collectable) continue;
    if (!above[i].Overlap(node.view.rect))
      SetVerdict(nodes, i, Verdict::kOutside);
    else if (node.parent != kNone && CoveredBySibling(nodes, i))
      SetVerdict(nodes, i, Verdict::kCovered);
  }
}

void Collect(std::vector<Node>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const RECT& r = nodes[i].view.rect;
    if (nodes[i].collectable && r.left < 0 && r.right < 0) SetVerdict(nodes, i, Verdict::kOffLeft);
  }
}

}  // namespace

std::vector<NodeView> ClassifyWindows(const std::vector<FakeElement*>& windows,
                                      const void* context, IdOf idOf) {
  std::vector<NodeView> views;
  for (FakeElement* window : windows) {
    if (!window) continue;
    std::vector<Node> nodes = Build(window, context, idOf);
    Prune(nodes);
    Collect(nodes);
    for (auto& node : nodes) views.push_back(std::move(node.view));
  }
  return views;
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kCollected: return "collected";
    case Verdict::kOutside: return "outside its ancestors";
    case Verdict::kCovered: return "covered by a sibling";
    case Verdict::kHidden: return "hidden";
    case Verdict::kOffLeft: return "off to the left";
  }
  return "";
}

}  // namespace sim
