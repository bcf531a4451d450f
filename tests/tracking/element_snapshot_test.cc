// Snapshots of host objects: getter order, defaults left by failing getters,
// and the identity behind fallback unique ids.
#include "tracking/element_snapshot.h"

#include <gtest/gtest.h>

#include "fakehost/fake_element.h"
#include "tracker_fixture.h"
#include "tracking/element_pool.h"

namespace trackingtest {
namespace {

TEST(ElementSnapshotTest, CallsTheElevenGettersInOrder) {
  ElementPool pool;
  FakeElement& element = pool.Add();
  // Pool elements start with an empty unique id; setting one means this snapshot has no need of
  // the identity fallback.
  element.WithUniqueId("u1");
  std::vector<std::string> calls;
  element.LogCalls(&calls);
  MakeElementInfo(&element);
  // The whole list is compared, so an extra, missing or swapped getter call fails the test.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "GetElementId", "GetPageId", "GetPageStep", "GetName", "GetParams",
                       "GetClickPolicy", "GetExposurePolicy", "GetExposureEndPolicy",
                       "GetUniqueId", "GetCreatesPage", "GetSkipAsCreator"}));
  // The one reference left is the pool's own: a snapshot gives back whatever it takes.
  EXPECT_EQ(element.RefCount(), 1u);
}

TEST(ElementSnapshotTest, CopiesEveryPropertyOfTheHostObject) {
  ComPtr<FakeElement> element = FakeElement::Make("button");
  element->WithElementId("e1").WithPageId("p1").WithParams("a=1&pgid=p0").WithUniqueId("u7");
  // The three policies and the page step get different numbers, so a value copied into the wrong
  // field shows up below.
  element->WithClickPolicy(3).WithExposurePolicy(4).WithExposureEndPolicy(5);
  element->WithCreatesPage(true).WithSkipAsCreator(true).SetPageStep(9);

  const ElementInfo info = MakeElementInfo(element.get());
  EXPECT_EQ(info.hostElement, element.get());
  EXPECT_EQ(U8(info.elementId), "e1");
  EXPECT_EQ(U8(info.pageId), "p1");
  EXPECT_EQ(U8(info.params), "a=1&pgid=p0");
  EXPECT_EQ(U8(info.name), "button");
  EXPECT_EQ(U8(info.uniqueId), "u7");
  EXPECT_EQ(info.pageStep, 9);
  EXPECT_EQ(info.clickPolicy, 3);
  EXPECT_EQ(info.exposurePolicy, 4);
  EXPECT_EQ(info.exposureEndPolicy, 5);
  EXPECT_EQ(info.createsPage, 1);
  EXPECT_EQ(info.skipAsCreator, 1);
  // The parameters arrive as text only; taking a snapshot does not split "a=1&pgid=p0" into pairs.
  EXPECT_TRUE(info.paramMap.empty());
  // `info` still points at the element here, yet the count is 1: hostElement is a borrowed
  // pointer, and whoever keeps the record must keep the object alive.
  EXPECT_EQ(element->RefCount(), 1u);
}

TEST(ElementSnapshotTest, FailingGettersLeaveDefaultsAndTheIdentityAsUniqueId) {
  ComPtr<FakeElement> element = FakeElement::Make("silent");
  // Real values are set before the getters fail, so the defaults checked below come from the
  // failure and not from unset properties.
  element->WithElementId("e1").WithPageId("p1").WithClickPolicy(3).SetPageStep(4);
  element->FailGetters(true);

  const ElementInfo info = MakeElementInfo(element.get());
  EXPECT_TRUE(info.elementId.empty());
  EXPECT_TRUE(info.pageId.empty());
  EXPECT_TRUE(info.name.empty());
  EXPECT_EQ(info.pageStep, 0);
  EXPECT_EQ(info.clickPolicy, 0);
  EXPECT_EQ(info.uniqueId, FormatIdentity(HostIdentity(element.get())));
}

TEST(ElementSnapshotTest, NullElementGivesTheDefaultRecord) {
  const ElementInfo info = MakeElementInfo(nullptr);
  EXPECT_EQ(info.hostElement, nullptr);
  // A null element gets no fallback id either, not even the "0" that its identity would format to.
  EXPECT_TRUE(info.uniqueId.empty());
  EXPECT_TRUE(info.name.empty());
}

TEST(HostIdentityTest, IsTheIUnknownOfTheObject) {
  ElementPool pool;
  FakeElement& identity = pool.Add();
  FakeElement& element = pool.Add();
  // The element now answers with another object's IUnknown, so its identity differs from its own
  // address.
  element.AnswerIdentity(&identity);
  EXPECT_EQ(HostIdentity(&element), reinterpret_cast<uintptr_t>(static_cast<IUnknown*>(&identity)));
  EXPECT_EQ(MakeElementInfo(&element).uniqueId, FormatIdentity(HostIdentity(&element)));
  EXPECT_EQ(identity.RefCount(), 1u);
  EXPECT_EQ(element.RefCount(), 1u);
  EXPECT_EQ(HostIdentity(nullptr), 0u);
}

TEST(HostIdentityTest, FormatsTheFullAddressAsSigned64BitDecimal) {
  // 0x100000001 is 2^32 + 1; cut to 32 bits it would read "1" and could collide with another
  // object's id.
  EXPECT_EQ(FormatIdentity(uintptr_t{0x100000001}), u"4294967297");
  // With all 64 bits set, the signed reading is -1.
  EXPECT_EQ(FormatIdentity(~uintptr_t{0}), u"-1");
  EXPECT_EQ(FormatIdentity(0), u"0");
}

TEST(HostElementQueryTest, NullAndRefusingObjectsGiveNoElement) {
  ComPtr<FakeElement> refusing = FakeElement::Make("r");
  refusing->RefuseHostElement(true);
  EXPECT_EQ(QueryHostElement(nullptr).get(), nullptr);
  EXPECT_EQ(QueryHostElement(refusing.get()).get(), nullptr);
  EXPECT_EQ(refusing->RefCount(), 1u);
  ComPtr<FakeElement> willing = FakeElement::Make("w");
  {
    const HostElementRef element = QueryHostElement(willing.get());
    EXPECT_EQ(element.get(), willing.get());
    // The returned reference owns one count beside the test's own, and gives it back when the
    // block ends.
    EXPECT_EQ(willing->RefCount(), 2u);
  }
  EXPECT_EQ(willing->RefCount(), 1u);
}

}  // namespace
}  // namespace trackingtest
