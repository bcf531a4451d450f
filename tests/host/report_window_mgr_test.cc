// The report window manager: registration by COM identity, lookups and
// their status codes, and balanced references to every host object.
#include "host/report_window_mgr.h"

#include <gtest/gtest.h>

#include "fakehost/fake_element.h"
#include "tallyhawk/tallyhawk.h"

namespace {

using fakehost::ComPtr;
using fakehost::FakeElement;

ComPtr<FakeElement> Window(LONG windowId) {
  ComPtr<FakeElement> window = FakeElement::Make("window");
  window->WithWindowId(windowId);
  return window;
}

// References beyond the test's own.
ULONG ExtraRefs(const ComPtr<FakeElement>& window) { return window->RefCount() - 1; }

// {11111111-2222-3333-4444-555555555555}
constexpr IID kOtherIid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Each test gets a fresh manager; TearDown releases it and checks that it
// gave back every reference it took on the windows.
class ReportWindowMgrTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(mgr->Release(), 0u);
    for (const ComPtr<FakeElement>* window : {&a, &b, &c}) EXPECT_EQ(ExtraRefs(*window), 0u);
  }

  LONG Count() {
    LONG count = -1;
    EXPECT_EQ(mgr->GetWindowCount(&count), S_OK);
    return count;
  }

  ComPtr<FakeElement> a = Window(5);
  ComPtr<FakeElement> b = Window(7);
  ComPtr<FakeElement> c = Window(5);
  CReportWindowMgr* mgr = new CReportWindowMgr();
};

TEST_F(ReportWindowMgrTest, QueryInterfaceAnswersBothIdsWithOnePointerAndOneReferenceEach) {
  void* asMgr = nullptr;
  void* asUnknown = nullptr;
  ASSERT_EQ(mgr->QueryInterface(IID_IReportWindowMgr, &asMgr), S_OK);
  ASSERT_EQ(mgr->QueryInterface(IID_IUnknown, &asUnknown), S_OK);
  EXPECT_EQ(asMgr, asUnknown);
  EXPECT_EQ(asMgr, static_cast<IReportWindowMgr*>(mgr));
  EXPECT_EQ(mgr->AddRef(), 4u);  // 1 at creation + 2 queries + this one
  EXPECT_EQ(mgr->Release(), 3u);
  mgr->Release();
  mgr->Release();
}

TEST_F(ReportWindowMgrTest, QueryInterfaceRefusesOtherIdsAndNullOut) {
  void* out = a.get();
  EXPECT_EQ(mgr->QueryInterface(kOtherIid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(mgr->QueryInterface(IID_IHostElement, &out), E_NOINTERFACE);
  EXPECT_EQ(mgr->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(mgr->AddRef(), 2u);
  mgr->Release();
}

TEST_F(ReportWindowMgrTest, SameWindowTwiceOrThroughAnotherReferenceKeepsOneEntry) {
  EXPECT_EQ(mgr->AddWindow(a.get()), S_OK);
  EXPECT_EQ(mgr->AddWindow(a.get()), S_OK);
  EXPECT_EQ(mgr->AddWindow(a->Alias()), S_OK);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(ExtraRefs(a), 1u);
  // The alias names the same object, so it removes the entry too.
  EXPECT_EQ(mgr->RemoveWindow(a->Alias()), S_OK);
  EXPECT_EQ(Count(), 0);
}

TEST_F(ReportWindowMgrTest, NullWindowIsOneEntryThatGetWindowAtReportsAsMissing) {
  mgr->AddWindow(nullptr);
  mgr->AddWindow(nullptr);
  mgr->AddWindow(a.get());
  EXPECT_EQ(Count(), 2);
  IHostElement* out = b.get();
  EXPECT_EQ(mgr->GetWindowAt(0, &out), S_FALSE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(mgr->RemoveWindow(nullptr), S_OK);
  EXPECT_EQ(Count(), 1);
}

TEST_F(ReportWindowMgrTest, RemovingAfterAddingKeepsTheOthersInOrder) {
  mgr->AddWindow(a.get());
  mgr->AddWindow(b.get());
  mgr->AddWindow(c.get());
  EXPECT_EQ(mgr->RemoveWindow(a.get()), S_OK);
  EXPECT_EQ(Count(), 2);
  IHostElement* out = nullptr;
  ASSERT_EQ(mgr->GetWindowAt(0, &out), S_OK);
  EXPECT_EQ(out, b.get());
  out->Release();
  ASSERT_EQ(mgr->GetWindowAt(1, &out), S_OK);
  EXPECT_EQ(out, c.get());
  out->Release();
  EXPECT_EQ(ExtraRefs(a), 0u);
}

TEST_F(ReportWindowMgrTest, RemovingAnUnknownWindowStillClearsItAsExtraWindow) {
  mgr->AddWindow(a.get());
  mgr->SetExtraWindow(b.get());
  EXPECT_EQ(ExtraRefs(b), 1u);
  EXPECT_EQ(mgr->RemoveWindow(b.get()), S_FALSE);
  EXPECT_EQ(ExtraRefs(b), 0u);
  EXPECT_EQ(mgr->RemoveWindow(c.get()), S_FALSE);
  EXPECT_EQ(Count(), 1);
}

TEST_F(ReportWindowMgrTest, GetWindowAtOutOfRangeLeavesOutUnwritten) {
  mgr->AddWindow(a.get());
  for (LONG index : {-1, 1, 1000}) {
    IHostElement* out = b.get();
    EXPECT_EQ(mgr->GetWindowAt(index, &out), S_FALSE) << index;
    EXPECT_EQ(out, b.get()) << index;
  }
  EXPECT_EQ(mgr->GetWindowAt(0, nullptr), E_POINTER);
  EXPECT_EQ(mgr->GetWindowCount(nullptr), S_OK);
  EXPECT_EQ(ExtraRefs(a), 1u);
}

TEST_F(ReportWindowMgrTest, FindByIdReturnsTheLastMatchWithOneReference) {
  mgr->AddWindow(a.get());
  mgr->AddWindow(b.get());
  mgr->AddWindow(c.get());
  IHostElement* out = nullptr;
  ASSERT_EQ(mgr->FindById(5, &out), S_OK);
  EXPECT_EQ(out, c.get());
  EXPECT_EQ(ExtraRefs(a), 1u);  // only the registration
  EXPECT_EQ(ExtraRefs(c), 2u);  // registration + the caller's
  out->Release();
  ASSERT_EQ(mgr->FindById(7, &out), S_OK);
  EXPECT_EQ(out, b.get());
  out->Release();
}

TEST_F(ReportWindowMgrTest, FindByIdWithoutMatchFailsAndLeavesOutUntouched) {
  mgr->AddWindow(nullptr);
  mgr->AddWindow(b.get());
  IHostElement* out = a.get();
  EXPECT_EQ(mgr->FindById(6, &out), E_FAIL);
  EXPECT_EQ(out, a.get());
  EXPECT_EQ(mgr->FindById(7, nullptr), E_POINTER);
}

// A failing GetWindowId leaves the pre-set id 0, like every host getter.
TEST_F(ReportWindowMgrTest, FindByIdReadsAFailingWindowIdAsZero) {
  b->FailGetter("GetWindowId");
  mgr->AddWindow(b.get());
  IHostElement* out = nullptr;
  EXPECT_EQ(mgr->FindById(7, &out), E_FAIL);
  ASSERT_EQ(mgr->FindById(0, &out), S_OK);
  EXPECT_EQ(out, b.get());
  out->Release();
}

// An object that refuses IUnknown, or answers it with null, has the null
// identity: it is the same object as every other such object, so it is
// registered once and removed like any other window.
TEST_F(ReportWindowMgrTest, WindowsWithoutIdentityShareTheNullIdentity) {
  a->RefuseIdentity(true);
  b->AnswerNullIdentity(true);
  mgr->AddWindow(a.get());
  mgr->AddWindow(a.get());
  mgr->AddWindow(b.get());
  mgr->AddWindow(c.get());
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(mgr->RemoveWindow(b.get()), S_OK);
  IHostElement* out = nullptr;
  ASSERT_EQ(mgr->GetWindowAt(0, &out), S_OK);
  EXPECT_EQ(out, c.get());
  out->Release();
  EXPECT_EQ(mgr->RemoveWindow(a.get()), S_FALSE);
  EXPECT_EQ(mgr->RemoveWindow(c.get()), S_OK);
}

TEST_F(ReportWindowMgrTest, RemovedWindowHeldElsewhereStaysAlive) {
  bool destroyed = false;
  FakeElement* held = FakeElement::Make("window").Detach();
  held->ReportDestructionTo(&destroyed);
  mgr->AddWindow(held);
  IHostElement* out = nullptr;
  ASSERT_EQ(mgr->GetWindowAt(0, &out), S_OK);
  held->Release();  // the creator's reference
  EXPECT_EQ(mgr->RemoveWindow(out), S_OK);
  EXPECT_FALSE(destroyed);
  LONG id = -1;
  EXPECT_EQ(out->GetWindowId(&id), S_OK);
  out->Release();
  EXPECT_TRUE(destroyed);
}

TEST_F(ReportWindowMgrTest, WindowThatRemovesItselfDuringFindByIdIsHandledSafely) {
  bool destroyed = false;
  FakeElement* self = FakeElement::Make("window").Detach();
  self->ReportDestructionTo(&destroyed).WithWindowId(5);
  mgr->AddWindow(a.get());
  mgr->AddWindow(self);
  mgr->AddWindow(b.get());
  self->Release();  // the manager's reference is the last one
  bool removed = false;
  self->OnCall([&](const std::string& getter) {
    if (getter != "GetWindowId" || removed) return;
    removed = true;
    mgr->RemoveWindow(self);
  });
  IHostElement* out = nullptr;
  ASSERT_EQ(mgr->FindById(5, &out), S_OK);
  EXPECT_EQ(out, self);  // kept alive by the caller's reference
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(Count(), 2);
  out->Release();
  EXPECT_TRUE(destroyed);
}

TEST_F(ReportWindowMgrTest, ExtraObjectsAreHeldOnceAndReplacedWithRelease) {
  EXPECT_EQ(mgr->SetExtraObject(a.get()), S_OK);
  EXPECT_EQ(mgr->SetExtraObject(a.get()), S_OK);
  EXPECT_EQ(ExtraRefs(a), 1u);
  mgr->SetExtraObject(b.get());
  EXPECT_EQ(ExtraRefs(a), 0u);
  EXPECT_EQ(ExtraRefs(b), 1u);
  EXPECT_EQ(mgr->SetExtraWindow(c.get()), S_OK);
  mgr->SetExtraWindow(c.get());
  EXPECT_EQ(ExtraRefs(c), 1u);
  mgr->SetExtraObject(nullptr);
  EXPECT_EQ(ExtraRefs(b), 0u);
}

TEST_F(ReportWindowMgrTest, ReleasingTheManagerReleasesEverythingItHolds) {
  mgr->AddWindow(a.get());
  mgr->AddWindow(nullptr);
  mgr->SetExtraObject(b.get());
  mgr->SetExtraWindow(c.get());
  EXPECT_EQ(ExtraRefs(a) + ExtraRefs(b) + ExtraRefs(c), 3u);
}

TEST(ReportWindowMgrEntryTest, HandsOutOneManagerWithoutAddingReferences) {
  IReportWindowMgr* first = Ko_GetReportWindowMgr();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Ko_GetReportWindowMgr(), first);
  EXPECT_EQ(first->AddRef(), 2u);
  EXPECT_EQ(first->Release(), 1u);
}

}  // namespace
