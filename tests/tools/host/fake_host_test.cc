// The substitute host's own behaviour: reference counts stay balanced, the
// tree enumerates through sibling links, SetParam builds the parameter
// string, and the framework holds exactly the sink it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakehost/fake_element.h"
#include "fakehost/fake_framework.h"
#include "fakehost/fake_iterable.h"
#include "fakehost/fake_providers.h"
#include "fakehost/recording_channel.h"
#include "fakehost/text.h"

namespace fakehost {
namespace {

// The cases put each fake through the interface the code under test would use and compare results,
// out parameters and counters. ChildNames walks a parent's children the way a COM client does, so
// every pointer and string it receives is its own to release or free. Many cases end by expecting
// a count of 1, which means that only the owner from creation still holds the object. Out
// parameters often start as junk, so that a null found afterwards must have been written by the
// call.
std::vector<std::string> ChildNames(IHostElement* parent) {
  std::vector<std::string> names;
  IHostElement* child = nullptr;
  parent->GetFirstChild(&child);
  while (child) {
    BSTR name = nullptr;
    child->GetName(&name);
    names.push_back(BstrToUtf8(name));
    SysFreeString(name);
    IHostElement* next = nullptr;
    // The sibling is fetched while the current child is still held; released first, the child
    // might be gone before it could answer.
    child->GetNextSibling(&next);
    child->Release();
    child = next;
  }
  return names;
}

TEST(FakeElementTest, EnumeratesChildrenAndBalancesReferences) {
  auto window = FakeElement::Make("main");
  FakeElement& a = window->AddChild("a", {0, 0, 10, 10});
  window->AddChild("b", {0, 0, 10, 10});
  window->AddChild("c", {0, 0, 10, 10});
  EXPECT_EQ(ChildNames(window.get()), (std::vector<std::string>{"a", "b", "c"}));
  // The one reference left is the parent's; the walk gave back each one it took.
  EXPECT_EQ(a.RefCount(), 1u);
  EXPECT_EQ(window->RefCount(), 1u);
  // The walk asks each child once for its sibling. This must be checked before the second walk
  // below, which adds to the count.
  EXPECT_EQ(a.Calls("GetNextSibling"), 1);

  // Index 1 is "b", so "a" must now link straight to "c".
  ASSERT_TRUE(window->RemoveChild(window->Children()[1]));
  EXPECT_EQ(ChildNames(window.get()), (std::vector<std::string>{"a", "c"}));
  // The window is not among its own children, so there is nothing to remove and the call says so.
  EXPECT_FALSE(window->RemoveChild(window.get()));
}

TEST(FakeElementTest, RemovedChildHasNoSiblings) {
  auto window = FakeElement::Make("main");
  auto loose = FakeElement::Make("loose");
  window->AppendChild(loose);
  // Gives "loose" a real next sibling while it is attached; without it, the null expected after
  // removal would prove nothing.
  window->AddChild("after", {});
  // Two holders: the local pointer and the window's child list. Removal drops the second.
  EXPECT_EQ(loose->RefCount(), 2u);
  window->RemoveChild(loose.get());
  EXPECT_EQ(loose->RefCount(), 1u);
  IHostElement* next = reinterpret_cast<IHostElement*>(1);
  loose->GetNextSibling(&next);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(loose->Parent(), nullptr);
}

// All three elements stay alive together, so no address can be reused. The pointers are compared
// as integers because ordering pointers to unrelated objects has no specified result.
TEST(FakeElementTest, AddressesFollowCreationOrder) {
  auto first = FakeElement::Make("first");
  auto second = FakeElement::Make("second");
  auto third = FakeElement::Make("third");
  EXPECT_LT(reinterpret_cast<uintptr_t>(first.get()), reinterpret_cast<uintptr_t>(second.get()));
  EXPECT_LT(reinterpret_cast<uintptr_t>(second.get()), reinterpret_cast<uintptr_t>(third.get()));
}

TEST(FakeElementTest, QueryInterfaceHonoursRefusal) {
  auto element = FakeElement::Make("e");
  void* out = nullptr;
  ASSERT_EQ(element->QueryInterface(IID_IHostElement, &out), S_OK);
  EXPECT_EQ(out, static_cast<IHostElement*>(element.get()));
  static_cast<IHostElement*>(out)->Release();
  // The refusal covers only the element interface: IUnknown is still answered below.
  element->RefuseHostElement(true);
  EXPECT_EQ(element->QueryInterface(IID_IHostElement, &out), E_NOINTERFACE);
  // The pointer from the first query was still in the variable, so the refused query must have
  // cleared it.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(element->QueryInterface(IID_IUnknown, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(element->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
  // Both successful queries were released, and the refused ones must have added nothing.
  EXPECT_EQ(element->RefCount(), 1u);
}

TEST(FakeElementTest, FailingGettersLeaveOutParametersAlone) {
  auto element = FakeElement::Make("e");
  element->WithRect({1, 2, 3, 4}).WithPageId("p").FailGetters(true);
  // The nines are a marker: a getter that wrote before failing would change them.
  RECT rect{9, 9, 9, 9};
  EXPECT_EQ(element->GetRect(&rect), E_FAIL);
  EXPECT_EQ(rect.left, 9);
  BSTR id = nullptr;
  EXPECT_EQ(element->GetPageId(&id), E_FAIL);
  EXPECT_EQ(id, nullptr);
  // A call that fails is counted like one that succeeds.
  EXPECT_EQ(element->Calls("GetRect"), 1);
}

TEST(FakeElementTest, GettersFailAfterTheirAnswersRunOut) {
  auto element = FakeElement::Make("e");
  // The two answers are shared by all getters, not granted to each: GetHidden and GetVisible use
  // them up, and the third call, again GetHidden, fails.
  element->WithHidden(true).FailGettersAfter(2);
  LONG value = 7;
  EXPECT_EQ(element->GetHidden(&value), S_OK);
  EXPECT_EQ(element->GetVisible(&value), S_OK);
  // The marker is set again because the successful calls wrote to the variable.
  value = 7;
  EXPECT_EQ(element->GetHidden(&value), E_FAIL);
  EXPECT_EQ(value, 7);
  // A negative number lifts the limit, and the hidden flag set at the start is still there, read
  // as 1.
  element->FailGettersAfter(-1);
  EXPECT_EQ(element->GetHidden(&value), S_OK);
  EXPECT_EQ(value, 1);
}

TEST(FakeElementTest, LinksFormCyclesTheTreeCannot) {
  auto a = FakeElement::Make("a");
  auto b = FakeElement::Make("b");
  // Makes "a" its own first child and lets "a" and "b" name each other as next sibling, so a walk
  // without a guard would never end.
  a->LinkFirstChild(a.get()).LinkNextSibling(b.get());
  b->LinkNextSibling(a.get());
  IHostElement* out = nullptr;
  EXPECT_EQ(a->GetFirstChild(&out), S_OK);
  EXPECT_EQ(out, a.get());
  out->Release();
  EXPECT_EQ(b->GetNextSibling(&out), S_OK);
  EXPECT_EQ(out, a.get());
  out->Release();
  EXPECT_EQ(a->LinkedNextSibling(), b.get());
  b->LinkNextSibling(nullptr);
  // A link to null ends the chain: the getter succeeds with S_FALSE and writes null over the old
  // pointer.
  EXPECT_EQ(b->GetNextSibling(&out), S_FALSE);
  EXPECT_EQ(out, nullptr);
  // The links hold no references. If they did, "a" linked to itself would count more than 1 and
  // the cycle would never be freed.
  EXPECT_EQ(a->RefCount(), 1u);
  EXPECT_EQ(b->RefCount(), 1u);
}

TEST(FakeElementTest, IdentityLogAndHookFollowEveryGetter) {
  auto element = FakeElement::Make("e");
  auto face = FakeElement::Make("face");
  std::vector<std::string> log;
  std::vector<std::string> hooked;
  element->AnswerIdentity(face.get()).LogCalls(&log).OnCall(
      [&](const std::string& getter) { hooked.push_back(getter); });
  IUnknown* identity = nullptr;
  ASSERT_EQ(element->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  // The identity is that of another element, so code that compares objects by IUnknown takes "e"
  // for "face".
  EXPECT_EQ(identity, static_cast<IUnknown*>(face.get()));
  identity->Release();
  LONG value = 0;
  element->GetHidden(&value);
  element->GetStackOrder(&value);
  // The earlier QueryInterface is not in the log; only the getters are, in call order.
  EXPECT_EQ(log, (std::vector<std::string>{"GetHidden", "GetStackOrder"}));
  EXPECT_EQ(hooked, log);
  // Being named as an identity adds no lasting reference; the query added one, which was released
  // above.
  EXPECT_EQ(face->RefCount(), 1u);
}

TEST(FakeElementTest, AliasSharesCountAndIdentityAndForwardsCalls) {
  auto element = FakeElement::Make("e");
  element->WithWindowId(9);
  // The alias is a second interface pointer to the same element, handed out without a reference:
  // one AddRef below brings the count to 2, not 3.
  IHostElement* alias = element->Alias();
  EXPECT_NE(alias, static_cast<IHostElement*>(element.get()));
  alias->AddRef();
  EXPECT_EQ(element->RefCount(), 2u);
  IUnknown* identity = nullptr;
  ASSERT_EQ(alias->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  // Asked through the alias, IUnknown still leads to the element, so two pointers that differ
  // prove to be one object only when their identities are compared.
  EXPECT_EQ(identity, static_cast<IUnknown*>(element.get()));
  identity->Release();
  void* self = nullptr;
  ASSERT_EQ(alias->QueryInterface(IID_IHostElement, &self), S_OK);
  // The element interface, by contrast, comes back as the alias itself.
  EXPECT_EQ(self, alias);
  // Pays for the query just above; the release near the end pays for the explicit AddRef.
  alias->Release();
  LONG id = 0;
  EXPECT_EQ(alias->GetWindowId(&id), S_OK);
  EXPECT_EQ(id, 9);
  EXPECT_EQ(element->Calls("GetWindowId"), 1);
  alias->Release();
  EXPECT_EQ(element->RefCount(), 1u);
}

TEST(FakeElementTest, IdentityFaultsOneFailingGetterAndDestruction) {
  // Declared before the element, so the flag outlives the object that writes to it.
  bool destroyed = false;
  auto element = FakeElement::Make("e");
  element->RefuseIdentity(true).FailGetter("GetWindowId").ReportDestructionTo(&destroyed);
  void* out = &destroyed;
  EXPECT_EQ(element->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // A different fault from refusal: the query reports success yet delivers null, which a caller
  // checking only the result would miss.
  element->RefuseIdentity(false).AnswerNullIdentity(true);
  out = &destroyed;
  EXPECT_EQ(element->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  LONG value = 3;
  // Only the named getter fails; GetStackOrder still answers.
  EXPECT_EQ(element->GetWindowId(&value), E_FAIL);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(element->GetStackOrder(&value), S_OK);
  EXPECT_FALSE(destroyed);
  // Assigning an empty pointer drops the last reference, which destroys the element at once.
  element = ComPtr<FakeElement>();
  EXPECT_TRUE(destroyed);
}

TEST(FakeElementTest, AbsentAndEmptyIdsDiffer) {
  auto element = FakeElement::Make("e");
  BSTR id = reinterpret_cast<BSTR>(1);
  element->GetElementId(&id);
  EXPECT_EQ(id, nullptr);
  element->WithElementId("");
  element->GetElementId(&id);
  // The pointer has to be tested, since SysStringLen gives 0 for null as well. An empty BSTR is a
  // real allocation and must be freed.
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(SysStringLen(id), 0u);
  SysFreeString(id);
}

TEST(FakeElementTest, SetParamJoinsPairsAndClearEmpties) {
  auto element = FakeElement::Make("e");
  const char16_t* key = u"vid";
  const char16_t* value = u"clip7";
  // Key and value travel as integers that carry the addresses of UTF-16 strings.
  element->SetParam(reinterpret_cast<LONG_PTR>(key), reinterpret_cast<LONG_PTR>(value));
  // A value of zero, that is a null pointer, still adds its pair, with nothing after the equals
  // sign.
  element->SetParam(reinterpret_cast<LONG_PTR>(u"pos"), 0);
  EXPECT_EQ(element->Params(), "vid=clip7&pos=");
  element->ClearParams();
  EXPECT_EQ(element->Params(), "");
  element->SetPageStep(4);
  EXPECT_EQ(element->PageStep(), 4);
}

TEST(TextTest, RoundTripsAndReplacesBadBytes) {
  // Covers a two-byte character and a four-byte one, which becomes a surrogate pair in UTF-16 and
  // must be joined again on the way back.
  EXPECT_EQ(ToUtf8(ToUtf16(std::string_view("h\xC3\xA9 \xF0\x9F\x8E\xAC"))),
            "h\xC3\xA9 \xF0\x9F\x8E\xAC");
  // The byte FF never occurs in valid UTF-8; it becomes one replacement character and the letter
  // before it survives.
  EXPECT_EQ(ToUtf16(std::string_view("a\xFF")), u"a\uFFFD");
  // A high surrogate followed by an ordinary letter has no partner, so it alone is replaced and
  // the letter is kept.
  EXPECT_EQ(ToUtf8(std::u16string_view(u"\xD800x")), "\xEF\xBF\xBDx");
}

// A sink that counts the events it receives.
class CountingSink final : public IJWZRReportEvt {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IJWZRReportEvt) {
      AddRef();
      *out = static_cast<IJWZRReportEvt*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, because the sink lives on the stack; the count exists only to be read by the
  // case.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, OLECHAR**, uint32_t, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   uint32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnZRReport(LONG kind, IUnknown* object, LONG, LONG) override {
    lastKind = kind;
    // Kept without a reference, so it is good for comparing while the caller still holds the
    // object.
    lastObject = object;
    return S_OK;
  }
  // Starts at 1 for the case that owns the sink, so 2 means that someone else holds it too.
  ULONG refs = 1;
  LONG lastKind = 0;
  IUnknown* lastObject = nullptr;
};

TEST(FakeFrameworkTest, HoldsTheSinkWhileSubscribed) {
  auto framework = FakeFramework::Make();
  CountingSink sink;
  auto element = FakeElement::Make("e");
  // With no sink there is nobody to deliver to, and firing fails.
  EXPECT_EQ(framework->Fire(7, element.get()), E_FAIL);
  ASSERT_EQ(framework->SubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt, 0, &sink), S_OK);
  EXPECT_EQ(sink.refs, 2u);
  EXPECT_EQ(framework->Fire(7, element.get()), S_OK);
  EXPECT_EQ(sink.lastKind, 7);
  EXPECT_EQ(sink.lastObject, element.get());
  EXPECT_EQ(framework->UnsubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt), S_OK);
  EXPECT_EQ(sink.refs, 1u);
  // The sink was already let go, so a second call succeeds with S_FALSE and must not release it
  // again.
  EXPECT_EQ(framework->UnsubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt), S_FALSE);
}

TEST(RecordingChannelTest, CopiesPairsInDeliveryOrderWithoutReleasing) {
  FakeIterable params({{"b", "2"}, {"a", "1"}});
  RecordingChannel channel;
  // A fixed clock, so the stamp of the event is known exactly.
  channel.SetStamp([] { return int64_t{42}; });
  ScopedBstr name("zr_pgin");
  channel.Report(name.get(), &params, 3);
  const auto events = channel.TakeNew();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "zr_pgin");
  // The pairs stay as "b" then "a": they are not sorted by key.
  EXPECT_EQ(events[0].params, params.pairs());
  EXPECT_EQ(events[0].flag, 3);
  EXPECT_EQ(events[0].stamp, 42);
  EXPECT_EQ(events[0].Get("a"), "1");
  EXPECT_FALSE(events[0].Has("c"));
  // The parameters belong to the caller, so the channel must not release them, but it must give
  // back any iterator it opened on them.
  EXPECT_EQ(params.Releases(), 0);
  EXPECT_EQ(params.LiveIterators(), 0);
  // TakeNew hands out each event once.
  EXPECT_TRUE(channel.TakeNew().empty());
}

TEST(RecordingChannelTest, KeepsTheDeliveredNameAndLetsAReaderReplaceTheRead) {
  FakeIterable params(FakeIterable::Pairs{{"a", "1"}});
  RecordingChannel channel;
  int reads = 0;
  channel.SetReader([&reads](IIterable* read) {
    ++reads;
    Pairs pairs = ReadPairs(read);
    // An extra pair that the parameters never held, to show that the recorded event is what the
    // reader returned.
    pairs.emplace_back("seen", "twice");
    return pairs;
  });
  // A lone surrogate would not survive a trip through UTF-8, so only a UTF-16 copy of the name can
  // equal it.
  const std::u16string odd = u"x\xD800";
  BSTR oddName = fakehost::NewBstr(odd);
  channel.Report(oddName, &params, 0);
  channel.Report(nullptr, &params, 0);
  // Freed before the events are read, so the channel must have copied the name.
  SysFreeString(oddName);
  const auto events = channel.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].deliveredName, odd);
  EXPECT_EQ(events[0].params, (Pairs{{"a", "1"}, {"seen", "twice"}}));
  // A null name is told apart from an empty one only here; the UTF-8 name is empty for both.
  EXPECT_EQ(events[1].deliveredName, std::nullopt);
  EXPECT_EQ(events[1].name, "");
  EXPECT_EQ(reads, 2);
}

TEST(FakeHostInfoTest, FillsOnlyWhatIsSet) {
  FakeHostInfo info;
  // The result may be empty and otherwise holds a pointer to a member function; the call below
  // first unwraps it and then applies it to the object.
  const auto getter = FakeHostInfo::GetterByName("GetChannelId");
  ASSERT_TRUE(getter);
  EXPECT_FALSE(FakeHostInfo::GetterByName("GetNothing"));
  ASSERT_TRUE(info.Set(*getter, "channel_id", std::nullopt));
  BSTR name = nullptr;
  BSTR value = nullptr;
  (info.**getter)(&name, &value);
  EXPECT_EQ(BstrToUtf8(name), "channel_id");
  // The name was set and the value was not, so the getter fills one and leaves null in the other.
  EXPECT_EQ(value, nullptr);
  SysFreeString(name);
  EXPECT_EQ(info.Calls(*getter), 1);
  EXPECT_EQ(info.Calls(&IHostInfo::GetKp), 0);
}

TEST(FakeHostInfoTest, RecordsTheLastGetterAndPresetOutParameters) {
  FakeHostInfo info;
  EXPECT_EQ(info.LastCalled(), std::nullopt);
  EXPECT_EQ(info.GetKp(nullptr, nullptr), E_POINTER);
  // The call refused for its null pointers is still recorded, and it is one of the two calls
  // counted below.
  EXPECT_EQ(info.LastCalled(), "GetKp");
  BSTR name = nullptr;
  BSTR value = nullptr;
  info.GetIsVip(&name, &value);
  EXPECT_EQ(info.LastCalled(), "GetIsVip");
  EXPECT_TRUE(info.OutParamsArrivedAbsent());
  EXPECT_EQ(info.TotalCalls(), 2);

  BSTR preset = NewBstr(std::u16string(u"left"));
  BSTR none = nullptr;
  info.GetGuid(&none, &preset);
  // One out parameter that already holds a string on entry is enough to make this false.
  EXPECT_FALSE(info.OutParamsArrivedAbsent());
  SysFreeString(preset);
  EXPECT_EQ(info.TotalCalls(), 3);
}

TEST(FakeStringProviderTest, AbsentGivesNullAndEmptyGivesEmpty) {
  FakeStringProvider provider;
  BSTR value = reinterpret_cast<BSTR>(1);
  provider.GetValue(&value);
  EXPECT_EQ(value, nullptr);
  provider.Set("");
  provider.GetValue(&value);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(SysStringLen(value), 0u);
  SysFreeString(value);
  EXPECT_EQ(provider.Calls(), 2);
}

}  // namespace
}  // namespace fakehost
