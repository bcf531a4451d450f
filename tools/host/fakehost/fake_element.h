// A host UI object (window, page or element) of the substitute host: every
// tracking property is settable, children form a tree, and getter calls are
// counted so tests can see what the reporter asked.
//
// Thread: the reporter calls elements on the host's UI thread only; all
// elements still share one lock so a test may read them from elsewhere.
#ifndef TALLYHAWK_TOOLS_HOST_FAKE_ELEMENT_H
#define TALLYHAWK_TOOLS_HOST_FAKE_ELEMENT_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakehost/com_ptr.h"
#include "tallyhawk/host.h"

namespace fakehost {

class FakeElement final : public IHostElement {
 public:
  // A new element holding one reference, owned by the returned pointer.
  static ComPtr<FakeElement> Make(std::string name);

  // Elements take ascending addresses in creation order (from one arena,
  // never reused), so that a scan, which orders objects by address, lists
  // them in creation order on every run.
  static void* operator new(size_t size);
  static void operator delete(void* element);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** next) override;
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** child) override;
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* hidden) override;
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) override;
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* pageId) override;
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR pageId) override;
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* id) override;
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* order) override;
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* step) override;
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) override;
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) override;
  // `first` and `second` are `const char16_t*` texts (null reads as ""):
  // appends "first=second" to the parameter string, "&" between entries.
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) override;
  HRESULT STDMETHODCALLTYPE ClearParams() override;
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* params) override;
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* policy) override;
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG policy) override;
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* uniqueId) override;
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR uniqueId) override;
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* elementId) override;
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR elementId) override;
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG flag) override;
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* flag) override;
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG flag) override;

  // Host-side setters (UTF-8 texts), chainable. An absent id is std::nullopt.
  FakeElement& WithName(const std::optional<std::string>& name);
  FakeElement& WithRect(RECT rect);
  FakeElement& WithStackOrder(LONG order);
  FakeElement& WithHidden(bool hidden);
  FakeElement& WithVisible(bool visible);
  FakeElement& WithWindowId(LONG id);
  FakeElement& WithPageId(const std::optional<std::string>& id);
  FakeElement& WithElementId(const std::optional<std::string>& id);
  FakeElement& WithUniqueId(const std::optional<std::string>& id);
  FakeElement& WithParams(const std::optional<std::string>& params);
  FakeElement& WithClickPolicy(LONG policy);
  FakeElement& WithExposurePolicy(LONG policy);
  FakeElement& WithExposureEndPolicy(LONG policy);
  FakeElement& WithCreatesPage(bool flag);
  FakeElement& WithSkipAsCreator(bool flag);

  // Fault switches: refuse IID_IHostElement in QueryInterface; make every
  // getter return E_FAIL with its out-parameter untouched; or answer
  // `answers` more getters first (negative: none fails).
  FakeElement& RefuseHostElement(bool refuse);
  FakeElement& FailGetters(bool fail);
  FakeElement& FailGettersAfter(long answers);

  // Hostile hosts. A link answers GetFirstChild or GetNextSibling with
  // `target` (not owned; null answers none) instead of the tree, so a test
  // can form what no well-behaved host would: sibling cycles, an element
  // that is its own ancestor. The target must outlive the link.
  FakeElement& LinkFirstChild(FakeElement* target);
  FakeElement& LinkNextSibling(FakeElement* target);
  FakeElement* LinkedFirstChild() const;
  FakeElement* LinkedNextSibling() const;
  // QueryInterface(IID_IUnknown) answers `identity` (not owned, given a
  // reference) instead of this element; null: this element again.
  FakeElement& AnswerIdentity(IUnknown* identity);
  // Appends the name of every getter called, in order, to `log` (not
  // owned; null: no log).
  FakeElement& LogCalls(std::vector<std::string>* log);
  // Runs inside every getter after it is counted and before it answers, on
  // the calling thread with the elements' lock held: a host calling back
  // into its caller. The hook may change this element's links.
  FakeElement& OnCall(std::function<void(const std::string& getter)> hook);
  // The same element through a second interface reference, as a tear-off
  // interface is: shared reference count and identity, every call
  // forwarded. Valid while the element lives.
  IHostElement* Alias();
  // QueryInterface(IID_IUnknown) fails with E_NOINTERFACE, or succeeds with
  // a null pointer: hosts whose objects have no usable identity.
  FakeElement& RefuseIdentity(bool refuse);
  FakeElement& AnswerNullIdentity(bool answer);
  // Only the named getter ("GetWindowId", ...) fails with E_FAIL.
  FakeElement& FailGetter(std::string getter);
  // Runs inside every Release that leaves the element alive, with the
  // references left, on the calling thread and without the elements'
  // lock: a host whose Release calls back into its caller.
  FakeElement& OnRelease(std::function<void(ULONG left)> hook);
  // Sets `*destroyed` (not owned) when the element goes.
  FakeElement& ReportDestructionTo(bool* destroyed);

  // Children in sibling order. The parent holds a reference to each child;
  // a child already under another parent is moved.
  FakeElement& AppendChild(const ComPtr<FakeElement>& child);
  // A new child appended here; the returned reference stays valid while the
  // child is in the tree.
  FakeElement& AddChild(std::string name, RECT rect);
  // False when `child` is not a child of this element.
  bool RemoveChild(FakeElement* child);
  std::vector<FakeElement*> Children() const;
  FakeElement* Parent() const;

  // Readbacks for tests.
  std::string Name() const;
  RECT Rect() const;
  LONG StackOrder() const;
  bool Hidden() const;
  bool Visible() const;
  LONG PageStep() const;
  std::optional<std::string> PageId() const;
  std::optional<std::string> ElementId() const;
  std::optional<std::string> Params() const;
  LONG_PTR AttributeA() const;
  LONG_PTR AttributeB() const;
  ULONG RefCount() const;
  // How often the named getter (e.g. "GetRect") was called.
  int Calls(const std::string& getter) const;

 private:
  explicit FakeElement(std::string name);
  ~FakeElement();
  FakeElement(const FakeElement&) = delete;
  FakeElement& operator=(const FakeElement&) = delete;

  // Counts a call; `call` is a string literal.
  void Count(std::string_view call);
  // Counts, logs and hooks a getter call; whether the getter may answer.
  bool Answer(std::string_view getter);
  HRESULT GetLong(const char* getter, const LONG& field, LONG* out);
  HRESULT GetText(const char* getter, const std::optional<std::u16string>& field, BSTR* out);
  ComPtr<FakeElement> SiblingAfter(const FakeElement* child) const;

  std::atomic<ULONG> refs_{1};
  // Everything below is guarded by the elements' shared lock.
  std::optional<std::u16string> name_;
  RECT rect_{0, 0, 0, 0};
  LONG stackOrder_ = 0;
  LONG hidden_ = 0;
  LONG visible_ = 1;
  LONG windowId_ = 0;
  LONG pageStep_ = 0;
  std::optional<std::u16string> pageId_;
  std::optional<std::u16string> elementId_;
  std::optional<std::u16string> uniqueId_;
  std::optional<std::u16string> params_;
  LONG clickPolicy_ = 0;
  LONG exposurePolicy_ = 0;
  LONG exposureEndPolicy_ = 0;
  LONG createsPage_ = 0;
  LONG skipAsCreator_ = 0;
  LONG_PTR attributeA_ = 0;
  LONG_PTR attributeB_ = 0;
  bool refuseHostElement_ = false;
  long answersLeft_ = -1;  // getters answered before the rest fail; -1: all
  std::optional<FakeElement*> firstChildLink_;
  std::optional<FakeElement*> nextSiblingLink_;
  IUnknown* identity_ = nullptr;
  std::vector<std::string>* callLog_ = nullptr;
  std::function<void(const std::string&)> onCall_;
  std::function<void(ULONG)> onRelease_;
  std::atomic<bool> releaseHooked_{false};  // whether onRelease_ was ever set
  bool refuseIdentity_ = false;
  bool nullIdentity_ = false;
  std::vector<std::string> failingGetters_;
  bool* destroyed_ = nullptr;
  class AliasRef;
  std::unique_ptr<AliasRef> alias_;  // made on first use
  // Calls per getter, in order of first call: a flat list, so counting
  // costs a few comparisons and no allocation once every getter was seen.
  struct CallCount {
    std::string_view getter;
    int count;
  };
  std::vector<CallCount> calls_;
  FakeElement* parent_ = nullptr;             // not owned; the parent owns us
  std::vector<ComPtr<FakeElement>> children_;  // owned references
  // Where SiblingAfter looks first: a walk asks for the siblings in order,
  // so one step at a time costs no search. Under ElementsLock.
  mutable size_t siblingHint_ = 0;
};

}  // namespace fakehost

#endif
