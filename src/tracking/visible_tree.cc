// The storage of one scan's tree and set. A tree hands out nodes from fixed
// chunks and refills them on the next use, so their strings keep their
// capacity; the references to host objects are released when it is
// cleared, but those it lent to the next tree, which that tree holds.
#include "tracking/visible_tree.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tracking/element_snapshot.h"

// Two cache lines, as the layout of the node promises.
static_assert(sizeof(VisibleTreeNode) == 128);

// Clear on an empty tree releases nothing and appends the root, so node 0 exists from the start.
VisibleTree::VisibleTree() { Clear(); }

VisibleTree::~VisibleTree() {
  // The bound is size_, not the chunks' capacity: slots past it may still hold pointers from an
  // earlier, larger scan whose references are already released or lent.
  for (size_t index = 0; index < size_; ++index) {
    VisibleTreeNode& held = node(static_cast<uint32_t>(index));
    if (held.element && !held.lent) held.element->Release();
  }
}

namespace {

// Writes a snapshot's answers into a node, its texts into the tree.
struct NodeSink {
  VisibleTree& tree;
  VisibleTreeNode& node;
  SnapshotSpan& SpanOf(SnapshotText field) {
    switch (field) {
      case SnapshotText::kElementId: return node.elementId;
      case SnapshotText::kPageId: return node.pageId;
      case SnapshotText::kName: return node.name;
      case SnapshotText::kParams: return node.params;
      // The unique id leaves the switch for the return below it, so every path yields a field.
      case SnapshotText::kUniqueId: break;
    }
    return node.uniqueId;
  }
  int32_t& NumberOf(SnapshotNumber field) {
    switch (field) {
      case SnapshotNumber::kPageStep: return node.pageStep;
      case SnapshotNumber::kClickPolicy: return node.clickPolicy;
      case SnapshotNumber::kExposurePolicy: return node.exposurePolicy;
      case SnapshotNumber::kExposureEndPolicy: return node.exposureEndPolicy;
      case SnapshotNumber::kCreatesPage: return node.createsPage;
      case SnapshotNumber::kSkipAsCreator: break;
    }
    return node.skipAsCreator;
  }
  void Text(SnapshotText field, BSTR value) {
    // A null answer empties the field, and an empty unique id is what makes the identity's text
    // stand in later.
    if (!value) {
      SpanOf(field) = SnapshotSpan();
      return;
    }
    const std::u16string_view text = platform::BstrView(value);
    SpanOf(field) = field == SnapshotText::kUniqueId ? tree.StoreUniqueId(text) : tree.StoreText(text);
  }
  void Number(SnapshotNumber field, LONG value) { NumberOf(field) = value; }
};

// An empty span is a null pointer with length 0, which leaves `out` empty.
void Assign(std::u16string& out, const SnapshotSpan& text) { out.assign(text.data, text.size); }

}  // namespace

ElementInfo& VisibleTreeNode::info() {
  return const_cast<ElementInfo&>(static_cast<const VisibleTreeNode*>(this)->info());
}

// Once made, the record is the node's state and the snapshot is not read into it again. Storage
// kept by ForgetInfo may hold another object's values, so it is cleared before it is filled.
const ElementInfo& VisibleTreeNode::info() const {
  if (HasInfo()) return record_->info;
  if (!record_) record_ = std::make_unique<Record>();
  ElementInfo& record = record_->info;
  ClearElementInfo(record);
  record_->made = true;
  record.hostElement = element;
  Assign(record.elementId, elementId);
  Assign(record.pageId, pageId);
  record.pageStep = pageStep;
  Assign(record.name, name);
  Assign(record.params, params);
  record.clickPolicy = clickPolicy;
  record.exposurePolicy = exposurePolicy;
  record.exposureEndPolicy = exposureEndPolicy;
  // A host object without a unique id is known by its identity's text.
  if (uniqueId.empty() && element)
    AssignIdentity(identity, record.uniqueId);
  else
    Assign(record.uniqueId, uniqueId);
  record.createsPage = createsPage;
  record.skipAsCreator = skipAsCreator;
  return record;
}

// Without a record the texts are not copied: they point into the tree's stores or `identityText`,
// so the view must not outlive either.
ElementView VisibleTreeNode::View(std::u16string& identityText) const {
  if (HasInfo()) return ElementView(record_->info);
  ElementView view;
  view.hostElement = element;
  view.elementId = elementId.view();
  view.pageId = pageId.view();
  view.pageStep = pageStep;
  view.name = name.view();
  view.params = params.view();
  view.clickPolicy = clickPolicy;
  view.exposurePolicy = exposurePolicy;
  view.exposureEndPolicy = exposureEndPolicy;
  view.uniqueId = UniqueIdText(identityText);
  view.createsPage = createsPage;
  view.skipAsCreator = skipAsCreator;
  return view;
}

std::u16string_view VisibleTreeNode::UniqueIdText(std::u16string& identityText) const {
  if (HasInfo()) return record_->info.uniqueId;
  // A node without an element has no identity to stand in, so its missing unique id stays empty
  // and `identityText` is left untouched.
  if (!uniqueId.empty() || !element) return uniqueId.view();
  AssignIdentity(identity, identityText);
  return identityText;
}

std::u16string_view VisibleTreeNode::PageIdText() const {
  return HasInfo() ? std::u16string_view(record_->info.pageId) : pageId.view();
}

int32_t VisibleTreeNode::PageStepValue() const {
  return HasInfo() ? record_->info.pageStep : pageStep;
}

// Writes to whichever form holds the node's state: later reads go to the record once it is made
// and would miss a change to the snapshot. The page id is copied because `page` may belong to
// another tree, whose texts go with it.
void VisibleTreeNode::AttachPage(const VisibleTreeNode& page, VisibleTree& tree) {
  if (HasInfo()) {
    record_->info.pageId = page.PageIdText();
    record_->info.pageStep = page.PageStepValue();
    return;
  }
  pageId = tree.StoreText(page.PageIdText());
  pageStep = page.PageStepValue();
}

bool VisibleTreeNode::SameUniqueId(const VisibleTreeNode& other) const {
  // Nodes built without an element are compared through their records, which this makes if needed.
  // All others are compared from the snapshot alone, without making a record.
  if (!element || !other.element) return info().uniqueId == other.info().uniqueId;
  if (uniqueId.empty() && other.uniqueId.empty()) return identity == other.identity;
  if (!uniqueId.empty() && !other.uniqueId.empty())
    return uniqueId.size == other.uniqueId.size &&
           std::memcmp(uniqueId.data, other.uniqueId.data, uniqueId.size * sizeof(char16_t)) == 0;
  // One side stands in with its identity's text: compare that text.
  const VisibleTreeNode& stand = uniqueId.empty() ? *this : other;
  // Exactly one of the two unique ids is empty here, so `stand` and `given` are different nodes.
  const VisibleTreeNode& given = uniqueId.empty() ? other : *this;
  return FormatIdentity(stand.identity) == given.uniqueId.view();
}

// Marking the record as made turns View, PageIdText and the other readers from the snapshot to
// this copy.
void VisibleTreeNode::SetInfo(const ElementInfo& record) {
  if (!record_) record_ = std::make_unique<Record>();
  record_->info = record;
  record_->made = true;
}

// The chunk after the current one that has room (a new one when none has),
// left as the current chunk with the text stored at its start.
void VisibleTree::ReadSnapshot(VisibleTreeNode& node) {
  NodeSink sink{*this, node};
  ::ReadSnapshot(node.element, sink);
}

// The root holds no reference, hence the + 1 in the loop's condition: with 5 nodes and 4 lent, 4 +
// 1 < 5 is false and the loop is skipped; with 3 lent it visits all 5 and releases the one not
// lent.
void VisibleTree::Clear() {
  // Each element is taken out of its node before it is released: a host may
  // call back into the reporter from Release. When every node's reference
  // was lent (a steady scan), there is nothing to release and no node is
  // read.
  for (size_t index = 0; lent_ + 1 < size_ && index < size_; ++index) {
    VisibleTreeNode& held = node(static_cast<uint32_t>(index));
    IHostElement* element = std::exchange(held.element, nullptr);
    if (element && !held.lent) element->Release();
  }
  // From here the old nodes count as gone, though skipped ones still hold their pointers; Append
  // overwrites each slot before it is used again. The size must be 0 before the root is appended,
  // so that the root becomes node 0.
  size_ = 0;
  lent_ = 0;
  texts_.Clear();
  uniqueIds_.Clear();
  // Appended after the stores are emptied, since the root's name is itself stored in one of them.
  VisibleTreeNode& top = Append(nullptr, 0, kNoNode);
  top.name = StoreText(u"root");
}

void VisibleTree::Reclaim() {
  // Stops at the last lent node, and at once when nothing is lent.
  for (size_t index = 0; lent_ > 0 && index < size_; ++index) {
    VisibleTreeNode& held = node(static_cast<uint32_t>(index));
    if (!held.lent) continue;
    held.element->AddRef();
    held.lent = false;
    --lent_;
  }
}

size_t VisibleTree::ChildCount(const VisibleTreeNode& parent) const {
  size_t count = 0;
  for (uint32_t child = parent.firstChild; child != kNoNode; child = node(child).nextSibling) ++count;
  return count;
}

// Yields kNoNode when there are too few children: with children 1, 4 and 6, position 2 gives 6 and
// position 3 gives kNoNode. Child passes the result straight to node(), so its position must
// exist.
uint32_t VisibleTree::ChildIndex(const VisibleTreeNode& parent, size_t position) const {
  uint32_t child = parent.firstChild;
  for (; position > 0 && child != kNoNode; --position) child = node(child).nextSibling;
  return child;
}

VisibleTreeNode& VisibleTree::Append(IHostElement* element, uintptr_t identity, uint32_t parent,
                                     uint32_t previous) {
  // True only when every kept chunk is full: the node with index 512 needs a second chunk, where
  // it takes slot 0. After Clear the size is small again and the old chunks are refilled first.
  // Nodes and places grow together, so one index serves both.
  if (size_ == chunks_.size() * kChunk) {
    chunks_.push_back(std::make_unique<VisibleTreeNode[]>(kChunk));
    placeChunks_.push_back(std::make_unique<NodePlace[]>(kChunk));
  }
  const auto index = static_cast<uint32_t>(size_++);
  VisibleTreeNode& added = node(index);
  // The slot's old pointer is overwritten without a release, because Clear has already released or
  // lent that reference.
  added.element = element;
  added.identity = identity;
  // A refilled slot still has the values of an earlier scan, so each link, flag, text and number
  // is set anew.
  added.marked = 0;
  added.visible = 1;
  added.parent = parent;
  added.firstChild = kNoNode;
  added.nextSibling = kNoNode;
  added.lent = false;
  added.sameAsLender = false;
  added.listedWhole = false;
  added.listedToEnd = false;
  place(index) = NodePlace();
  added.elementId = added.pageId = added.name = added.params = added.uniqueId = SnapshotSpan();
  added.pageStep = added.clickPolicy = added.exposurePolicy = added.exposureEndPolicy = 0;
  added.createsPage = added.skipAsCreator = 0;
  // Without this, HasInfo would stay true and readers would get the record of the slot's earlier
  // object.
  added.ForgetInfo();
  // Only one link is written: the parent's for a first child, else the previous sibling's. A wrong
  // `previous` would cut off the siblings already linked after it.
  if (parent != kNoNode) {
    if (previous == kNoNode)
      node(parent).firstChild = index;
    else
      node(previous).nextSibling = index;
  }
  return added;
}

VisibleTreeNode& VisibleTree::AppendCopy(const VisibleTreeNode& original) {
  // Append takes over a reference, so the copy's own is taken first.
  if (original.element) original.element->AddRef();
  VisibleTreeNode& copy = Append(original.element, original.identity, kNoNode);
  copy.marked = original.marked;
  copy.visible = original.visible;
  // The texts are stored again in this tree, so the copy stays valid when the original's tree is
  // cleared.
  copy.elementId = StoreText(original.elementId.view());
  copy.pageId = StoreText(original.pageId.view());
  copy.name = StoreText(original.name.view());
  copy.params = StoreText(original.params.view());
  copy.uniqueId = StoreUniqueId(original.uniqueId.view());
  copy.pageStep = original.pageStep;
  copy.clickPolicy = original.clickPolicy;
  copy.exposurePolicy = original.exposurePolicy;
  copy.exposureEndPolicy = original.exposureEndPolicy;
  copy.createsPage = original.createsPage;
  copy.skipAsCreator = original.skipAsCreator;
  // What the scans wrote into the record goes with it.
  copy.SetInfo(original.info());
  return copy;
}

// Reads the snapshot, not the record, so ids changed through info() or SetInfo leave the kind as
// it was.
VisibleKind KindOf(const VisibleTreeNode& node) {
  if (!node.elementId.empty()) return VisibleKind::kElement;
  if (!node.pageId.empty()) return VisibleKind::kPage;
  return VisibleKind::kNone;
}

VisibleTreeNode* VisibleSet::Find(uintptr_t identity) const {
  const auto found = std::lower_bound(
      entries_.begin(), entries_.end(), identity,
      [](const VisibleEntry& entry, uintptr_t key) { return entry.identity < key; });
  // The search stops at the first identity not below the key, which need not be equal: among 10,
  // 20 and 30, a search for 25 stops at 30 and gives null.
  return found != entries_.end() && found->identity == identity ? found->node : nullptr;
}

void VisibleSet::Put(VisibleTreeNode* node) {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), node->identity,
      [](const VisibleEntry& entry, uintptr_t key) { return entry.identity < key; });
  // An equal identity is replaced in place, which keeps each identity in the set once.
  if (at != entries_.end() && at->identity == node->identity) {
    *at = VisibleEntry{node->identity, node, KindOf(*node), false, kNoNode};
    return;
  }
  // Inserting where the search stopped keeps the order: 25 goes in before 30. Later entries shift,
  // so iterators and entry references held from before must not be used.
  entries_.insert(at, VisibleEntry{node->identity, node, KindOf(*node), false, kNoNode});
}
