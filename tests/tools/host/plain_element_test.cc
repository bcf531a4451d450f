// The cheap substitute host: answers from its fields, links children to
// their next sibling, counts every call per object and kind, records calls
// in order when asked, and keeps references balanced.
#include "fakehost/plain_element.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakehost/text.h"

namespace fakehost {
namespace {

// Each case calls the element through its getters and then reads the counters, which CallsOf looks
// up by using the kind of call as an index. The counters belong to one element, while the ordered
// log is switched on for the whole class and writes into a vector the case owns.
uint32_t CallsOf(const PlainElement& element, HostCall call) {
  return element.Calls()[static_cast<size_t>(call)];
}

TEST(PlainElementTest, AnswersItsFieldsAndCountsEachCall) {
  ComPtr<PlainElement> page = PlainElement::Make("page");
  page->WithPageId("p").WithUniqueId(std::nullopt).WithHidden(true).WithRect({1, 2, 3, 4});
  BSTR text = nullptr;
  page->GetPageId(&text);
  EXPECT_EQ(BstrToUtf8(text), "p");
  SysFreeString(text);
  text = reinterpret_cast<BSTR>(1);
  page->GetUniqueId(&text);
  EXPECT_EQ(text, nullptr);  // absent stays absent
  LONG hidden = 0;
  page->GetHidden(&hidden);
  EXPECT_EQ(hidden, 1);
  page->SetPageStep(7);
  LONG step = 0;
  page->GetPageStep(&step);
  EXPECT_EQ(step, 7);
  RECT rect{};
  page->GetRect(&rect);
  EXPECT_EQ(rect.right, 3);
  // A null pointer is refused but still counted, which makes the two GetRect calls expected below.
  EXPECT_EQ(page->GetRect(nullptr), E_POINTER);

  EXPECT_EQ(CallsOf(*page, HostCall::kGetPageId), 1u);
  EXPECT_EQ(CallsOf(*page, HostCall::kGetRect), 2u);
  EXPECT_EQ(CallsOf(*page, HostCall::kGetElementId), 0u);
  page->ResetCalls();
  EXPECT_EQ(CallsOf(*page, HostCall::kGetRect), 0u);
}

TEST(PlainElementTest, ChildrenFollowTheirSiblingLinksAndReferencesBalance) {
  ComPtr<PlainElement> window = PlainElement::Make("w");
  PlainElement& first = window->AddChild("a", {0, 0, 1, 1});
  PlainElement& second = window->AddChild("b", {0, 0, 1, 1});
  // A grandchild of the window: it must not show up as the sibling that follows "b".
  second.AddChild("c", {0, 0, 1, 1});

  std::vector<PlainElement::CallRecord> log;
  PlainElement::RecordCallsInto(&log);
  IHostElement* child = nullptr;
  window->GetFirstChild(&child);
  EXPECT_EQ(child, &first);
  IHostElement* next = nullptr;
  child->GetNextSibling(&next);
  EXPECT_EQ(next, &second);
  child->Release();
  IHostElement* last = nullptr;
  next->GetNextSibling(&last);
  EXPECT_EQ(last, nullptr);
  void* unknown = nullptr;
  next->QueryInterface(IID_IUnknown, &unknown);
  EXPECT_EQ(unknown, static_cast<IHostElement*>(&second));
  static_cast<IUnknown*>(unknown)->Release();
  next->Release();
  // Recording is shared by all elements and writes to a local vector, so it must stop before that
  // vector goes. Stopping here also keeps the later GetName out of the log.
  PlainElement::RecordCallsInto(nullptr);

  // One GetFirstChild, two GetNextSibling and one QueryInterface; the releases in between are not
  // recorded.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].element, window.get());
  EXPECT_EQ(log[0].call, HostCall::kGetFirstChild);
  EXPECT_EQ(log[3].call, HostCall::kQueryInterface);
  BSTR name = nullptr;
  second.GetName(&name);
  EXPECT_EQ(BstrToUtf8(name), "b");
  SysFreeString(name);
  EXPECT_EQ(window->AddRef(), 2u);
  EXPECT_EQ(window->Release(), 1u);
  EXPECT_EQ(first.AddRef(), 2u);
  EXPECT_EQ(first.Release(), 1u);
}

}  // namespace
}  // namespace fakehost
