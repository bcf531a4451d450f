// The visibility rules applied to the simulator's own UI objects.
#include "sim/visibility.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace sim {
namespace {

using fakehost::FakeElement;

struct Node {
  FakeElement* element;
  NodeView view;
  bool marked = false;
  bool collectable = true;  // still visible after pruning
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;
};

bool Shown(const FakeElement& element) { return !element.Hidden() && element.Visible(); }

// Widths and differences of 32-bit coordinates need 33 bits.
int64_t Span(LONG from, LONG to) { return int64_t{to} - from; }

bool Overlaps(const RECT& a, const RECT& b) {
  return Span(std::max(a.left, b.left), std::min(a.right, b.right)) >= 1 &&
         Span(std::max(a.top, b.top), std::min(a.bottom, b.bottom)) >= 1;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

void SetVerdict(Node& node, Verdict verdict, bool own) {
  node.view.verdict = verdict;
  node.view.ownVerdict = own;
  node.collectable = false;
  for (auto& child : node.children) SetVerdict(*child, verdict, false);
}

std::unique_ptr<Node> Build(FakeElement* element, int depth, const void* context, IdOf idOf) {
  auto node = std::make_unique<Node>();
  node->element = element;
  NodeView& view = node->view;
  view.id = idOf(context, element);
  view.rect = element->Rect();
  view.depth = depth;
  const std::string eid = element->ElementId().value_or("");
  const std::string pgid = element->PageId().value_or("");
  view.params = element->Params().value_or("");
  view.elementId = eid;
  view.pageId = pgid;
  view.hasElementId = !eid.empty();
  view.hasPageId = !pgid.empty();
  view.label = view.hasElementId ? "eid " + eid : view.hasPageId ? "pgid " + pgid : "";
  node->marked = view.hasElementId || view.hasPageId;
  for (FakeElement* child : element->Children()) {
    auto built = Build(child, depth + 1, context, idOf);
    built->parent = node.get();
    // A hidden child is dropped while the tree is built, so its ids mark nothing.
    node->marked = node->marked || (built->collectable && built->marked);
    node->children.push_back(std::move(built));
  }
  if (!Shown(*element)) SetVerdict(*node, Verdict::kHidden, true);
  return node;
}

bool InsideAncestors(const Node& node) {
  const RECT& r = node.view.rect;
  if (Span(r.left, r.right) <= 0 || Span(r.top, r.bottom) <= 0) return false;
  for (const Node* up = node.parent; up; up = up->parent)
    if (!Overlaps(r, up->view.rect)) return false;
  return true;
}

bool CoveredBySibling(const Node& node) {
  if (!node.parent) return false;
  const auto& siblings = node.parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&node](const auto& s) { return s.get() == &node; });
  for (++it; it != siblings.end(); ++it) {
    const FakeElement& sibling = *(*it)->element;
    if (!Shown(sibling) || node.element->StackOrder() < sibling.StackOrder()) continue;
    if (Contains(sibling.Rect(), node.view.rect)) return true;
  }
  return false;
}

void Prune(Node& node) {
  for (auto& child : node.children) {
    if (child->marked && child->collectable) {
      if (!InsideAncestors(*child))
        SetVerdict(*child, Verdict::kOutside, true);
      else if (CoveredBySibling(*child))
        SetVerdict(*child, Verdict::kCovered, true);
    }
    Prune(*child);
  }
}

void Collect(Node& node) {
  if (!node.collectable) return;
  if (node.view.rect.left < 0 && node.view.rect.right < 0) {
    SetVerdict(node, Verdict::kOffLeft, true);
    return;
  }
  for (auto& child : node.children) Collect(*child);
}

void Flatten(const Node& node, std::vector<NodeView>& out) {
  out.push_back(node.view);
  for (const auto& child : node.children) Flatten(*child, out);
}

}  // namespace

std::vector<NodeView> ClassifyWindows(const std::vector<FakeElement*>& windows,
                                      const void* context, IdOf idOf) {
  std::vector<NodeView> views;
  for (FakeElement* window : windows) {
    if (!window) continue;
    auto root = Build(window, 0, context, idOf);
    if (root->collectable && root->marked && !InsideAncestors(*root))
      SetVerdict(*root, Verdict::kOutside, true);
    Prune(*root);
    Collect(*root);
    Flatten(*root, views);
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
