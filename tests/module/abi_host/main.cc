// A host compiled apart from the module, against the public headers alone
// (on Windows: the platform's own COM types), that loads the module by path
// and reaches every operation of every public interface through its vtable:
// it calls each operation of ITallyhawk, IReportWindowMgr, the framework sink
// and the module's IIterable, and implements IHostElement, IHostFramework,
// IReportChannel, IStringProvider, IHostInfo and IIterable, whose operations
// the module calls. A wrong slot, calling convention or type size shows as a
// wrong result, a missing call or a crash. Prints each failed check and
// exits 1 if there was one.
// Usage: abi_host MODULE
#include <tallyhawk/tallyhawk.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "module_entries.h"

namespace {

// Atomic because main also runs checks on a second thread. It only grows, and main turns it into
// the exit status at the very end.
std::atomic<int> failures{0};

// A failed check is counted and printed but does not stop the run, so one run can show several
// broken operations. Code that needs the checked object afterwards must still test it itself, as
// main does for a null sink.
void Check(bool held, const std::string& what) {
  if (held) return;
  ++failures;
  std::fprintf(stderr, "abi_host: FAILED: %s\n", what.c_str());
}

// Compares for the exact status, not just for success or failure: S_OK and 1 are both success
// codes, yet one does not pass for the other. The codes print as unsigned decimals, so a failure
// code, whose top bit is set, shows as a large number.
void CheckStatus(HRESULT got, HRESULT want, const std::string& what) {
  Check(got == want, what + ": status " + std::to_string(static_cast<unsigned long>(got)) +
                         ", wanted " + std::to_string(static_cast<unsigned long>(want)));
}

// Texts here are ASCII, so each byte is one code unit whatever OLECHAR is.
BSTR MakeBstr(const std::string& ascii) {
  // With a null source the call only reserves the length, and the loop below fills in the
  // characters. An empty text still gives a non-null BSTR of length 0, which Property needs to
  // tell an empty value from an absent one.
  BSTR text = SysAllocStringLen(nullptr, static_cast<uint32_t>(ascii.size()));
  // If the allocation failed, the loop is skipped and the caller gets null.
  for (size_t i = 0; text && i < ascii.size(); ++i) text[i] = static_cast<OLECHAR>(ascii[i]);
  return text;
}

// Null gives an empty string. The length comes from the BSTR itself and not from a terminator, so
// a zero unit inside the text is kept. Each unit is cut to one char, which loses nothing for
// ASCII.
std::string Narrow(BSTR text) {
  std::string out;
  for (uint32_t i = 0; text && i < SysStringLen(text); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// A BSTR the host passes in and frees after the call.
class Text {
 public:
  explicit Text(const std::string& ascii) : value_(MakeBstr(ascii)) {}
  // A copy would hold the same BSTR, and both destructors would free it.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(value_); }
  // Lets a temporary such as Text("home") stand directly as a BSTR argument. The temporary lives
  // until the end of the full expression, so the string is valid during the call and freed right
  // after it; the callee must copy what it wants to keep.
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

// IHostElement's operations in vtable order, for counting the module's calls.
enum Op {
  // The values are indexes into kOpNames and elementCalls, so an operation added here needs its
  // name at the same position there. kOpCount must stay last, as it sizes both arrays.
  kGetName, kGetNextSibling, kGetFirstChild, kGetHidden, kGetVisible, kGetPageId, kSetPageId,
  kSetAttributeA, kGetRect, kGetWindowId, kGetStackOrder, kGetPageStep, kSetPageStep,
  kSetAttributeB, kSetParam, kClearParams, kGetParams, kGetClickPolicy, kSetClickPolicy,
  kGetExposurePolicy, kSetExposurePolicy, kGetExposureEndPolicy, kSetExposureEndPolicy,
  kGetUniqueId, kSetUniqueId, kGetElementId, kSetElementId, kGetCreatesPage, kSetCreatesPage,
  kGetSkipAsCreator, kSetSkipAsCreator, kOpCount
};
// A name out of place would blame the wrong operation in the last checks of main. A missing one
// would still compile and leave a null pointer at the end of the table, which main would then
// append to a string.
constexpr const char* kOpNames[kOpCount] = {
    "GetName", "GetNextSibling", "GetFirstChild", "GetHidden", "GetVisible", "GetPageId",
    "SetPageId", "SetAttributeA", "GetRect", "GetWindowId", "GetStackOrder", "GetPageStep",
    "SetPageStep", "SetAttributeB", "SetParam", "ClearParams", "GetParams", "GetClickPolicy",
    "SetClickPolicy", "GetExposurePolicy", "SetExposurePolicy", "GetExposureEndPolicy",
    "SetExposureEndPolicy", "GetUniqueId", "SetUniqueId", "GetElementId", "SetElementId",
    "GetCreatesPage", "SetCreatesPage", "GetSkipAsCreator", "SetSkipAsCreator"};
// Shared by all elements, so a count tells that the module called an operation on some element,
// not on which one. Main expects each count to be above 0 at the end.
std::array<std::atomic<int>, kOpCount> elementCalls{};

// A string property of an element; absent until set.
struct Property {
  bool present = false;
  std::string value;
  // An absent property is a null BSTR with S_OK, not an error. A present one is a fresh copy on
  // each call, which the caller must free.
  HRESULT Get(BSTR* out) const {
    *out = present ? MakeBstr(value) : nullptr;
    return S_OK;
  }
  // Copies the text, because the caller may free its BSTR as soon as the call returns. Null makes
  // the property absent again and also empties the value, since Narrow gives an empty string for
  // null.
  HRESULT Set(BSTR in) {
    present = in != nullptr;
    value = Narrow(in);
    return S_OK;
  }
};

// A host element kept as a local of main. Its fields are public so that the checks can read what a
// setter stored without going through the interface, and its reference count is only bookkeeping:
// reaching any value frees nothing.
class Element final : public IHostElement {
 public:
  explicit Element(std::string elementName, RECT bounds) : name(std::move(elementName)), rect(bounds) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IHostElement) {
      *out = static_cast<IHostElement*>(this);
      // The pointer handed out carries its own reference, which the caller has to release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // the host owns the storage

  HRESULT STDMETHODCALLTYPE GetName(BSTR* out) override {
    Count(kGetName);
    *out = MakeBstr(name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNextSibling(IHostElement** out) override {
    // The comma operator evaluates its left side first, so the call is counted before the result
    // is made, and the value of the right side is returned. The one-line methods below all use
    // this form.
    return Count(kGetNextSibling), Give(next, out);
  }
  HRESULT STDMETHODCALLTYPE GetFirstChild(IHostElement** out) override {
    return Count(kGetFirstChild), Give(child, out);
  }
  // Hidden, visible and stack order are constants: an element never looks hidden to the module.
  // Main announces hiding the window through the sink's event alone, without changing the element.
  HRESULT STDMETHODCALLTYPE GetHidden(LONG* out) override { return Count(kGetHidden), Put(0, out); }
  HRESULT STDMETHODCALLTYPE GetVisible(LONG* out) override { return Count(kGetVisible), Put(1, out); }
  HRESULT STDMETHODCALLTYPE GetPageId(BSTR* out) override { return Count(kGetPageId), pageId.Get(out); }
  HRESULT STDMETHODCALLTYPE SetPageId(BSTR in) override { return Count(kSetPageId), pageId.Set(in); }
  HRESULT STDMETHODCALLTYPE SetAttributeA(LONG_PTR value) override {
    return Count(kSetAttributeA), Store(value, &attributeA);
  }
  HRESULT STDMETHODCALLTYPE GetRect(RECT* out) override {
    Count(kGetRect);
    *out = rect;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetWindowId(LONG* out) override { return Count(kGetWindowId), Put(windowId, out); }
  HRESULT STDMETHODCALLTYPE GetStackOrder(LONG* out) override { return Count(kGetStackOrder), Put(0, out); }
  HRESULT STDMETHODCALLTYPE GetPageStep(LONG* out) override { return Count(kGetPageStep), Put(pageStep, out); }
  HRESULT STDMETHODCALLTYPE SetPageStep(LONG step) override { return Count(kSetPageStep), Store(step, &pageStep); }
  HRESULT STDMETHODCALLTYPE SetAttributeB(LONG_PTR value) override {
    return Count(kSetAttributeB), Store(value, &attributeB);
  }
  HRESULT STDMETHODCALLTYPE SetParam(LONG_PTR first, LONG_PTR second) override {
    Count(kSetParam);
    // The two words are stored as plain numbers and never followed as pointers, so the checks may
    // pass values such as 11 and 12.
    paramWords = {first, second};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ClearParams() override {
    Count(kClearParams);
    // Clears only the two words. The text that GetParams answers is the separate field params, so
    // the tile's "pos=1" outlives the ClearElementParams check.
    paramWords = {0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetParams(BSTR* out) override { return Count(kGetParams), params.Get(out); }
  HRESULT STDMETHODCALLTYPE GetClickPolicy(LONG* out) override {
    return Count(kGetClickPolicy), Put(clickPolicy, out);
  }
  HRESULT STDMETHODCALLTYPE SetClickPolicy(LONG value) override {
    return Count(kSetClickPolicy), Store(value, &clickPolicy);
  }
  HRESULT STDMETHODCALLTYPE GetExposurePolicy(LONG* out) override {
    return Count(kGetExposurePolicy), Put(exposurePolicy, out);
  }
  HRESULT STDMETHODCALLTYPE SetExposurePolicy(LONG value) override {
    return Count(kSetExposurePolicy), Store(value, &exposurePolicy);
  }
  HRESULT STDMETHODCALLTYPE GetExposureEndPolicy(LONG* out) override {
    return Count(kGetExposureEndPolicy), Put(exposureEndPolicy, out);
  }
  HRESULT STDMETHODCALLTYPE SetExposureEndPolicy(LONG value) override {
    return Count(kSetExposureEndPolicy), Store(value, &exposureEndPolicy);
  }
  HRESULT STDMETHODCALLTYPE GetUniqueId(BSTR* out) override { return Count(kGetUniqueId), uniqueId.Get(out); }
  HRESULT STDMETHODCALLTYPE SetUniqueId(BSTR in) override { return Count(kSetUniqueId), uniqueId.Set(in); }
  HRESULT STDMETHODCALLTYPE GetElementId(BSTR* out) override { return Count(kGetElementId), elementId.Get(out); }
  HRESULT STDMETHODCALLTYPE SetElementId(BSTR in) override { return Count(kSetElementId), elementId.Set(in); }
  HRESULT STDMETHODCALLTYPE GetCreatesPage(LONG* out) override {
    return Count(kGetCreatesPage), Put(createsPage, out);
  }
  HRESULT STDMETHODCALLTYPE SetCreatesPage(LONG value) override {
    return Count(kSetCreatesPage), Store(value, &createsPage);
  }
  HRESULT STDMETHODCALLTYPE GetSkipAsCreator(LONG* out) override {
    return Count(kGetSkipAsCreator), Put(skipAsCreator, out);
  }
  HRESULT STDMETHODCALLTYPE SetSkipAsCreator(LONG value) override {
    return Count(kSetSkipAsCreator), Store(value, &skipAsCreator);
  }

  std::atomic<ULONG> refs{1};  // the host's own reference
  std::string name;
  RECT rect;
  // Both links are borrowed pointers to other locals of main, which sets child only.
  // GetNextSibling therefore answers null with S_OK for each element, which ends a walk along the
  // siblings.
  Element* child = nullptr;
  Element* next = nullptr;
  LONG windowId = 0;
  Property pageId, elementId, uniqueId, params;
  LONG pageStep = 0, clickPolicy = 0, exposurePolicy = 0, exposureEndPolicy = 0;
  LONG createsPage = 0, skipAsCreator = 0;
  LONG_PTR attributeA = 0, attributeB = 0;
  std::pair<LONG_PTR, LONG_PTR> paramWords{0, 0};

 private:
  // Takes an Op, so a count cannot land outside the array as long as kOpCount itself is not
  // passed.
  static void Count(Op op) { ++elementCalls[op]; }
  static HRESULT Put(LONG value, LONG* out) {
    *out = value;
    return S_OK;
  }
  // T is deduced from both arguments, so a setter's parameter and its field must have the same
  // type: a LONG_PTR stored into a LONG field does not compile rather than being cut short.
  template <typename T>
  static HRESULT Store(T value, T* field) {
    *field = value;
    return S_OK;
  }
  static HRESULT Give(Element* element, IHostElement** out) {
    *out = element;
    // The caller owns the reference it gets and must release it. One that is not released leaves
    // the element's count above 1, and the last checks of main report it by name.
    if (element) element->AddRef();
    return S_OK;
  }
};

// The framework: keeps the sink it is given until it is unsubscribed.
class Framework final : public IHostFramework {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = riid == IID_IUnknown ? static_cast<IHostFramework*>(this) : nullptr;
    // Only IID_IUnknown is answered, so any other interface asked for gets null and E_NOINTERFACE.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE SubscribeEvents(REFIID eventInterface, REFIID sinkInterface, LONG flags,
                                            IUnknown* subscriber) override {
    Check(eventInterface == IID_IJWZRReportEvt && sinkInterface == IID_IJWZRReportEvt && flags == 0,
          "SubscribeEvents gets IID_IJWZRReportEvt twice and 0");
    if (!subscriber) return E_POINTER;
    void* out = nullptr;
    // The query gives the framework its own reference to the sink, held until UnsubscribeEvents
    // releases it. The framework stores one sink at a time, so an unsubscribe belongs between two
    // subscriptions. A failed query's status goes back to the module.
    const HRESULT status = subscriber->QueryInterface(IID_IJWZRReportEvt, &out);
    sink = static_cast<IJWZRReportEvt*>(out);
    return status;
  }
  HRESULT STDMETHODCALLTYPE UnsubscribeEvents(REFIID eventInterface, REFIID sinkInterface) override {
    Check(eventInterface == IID_IJWZRReportEvt && sinkInterface == IID_IJWZRReportEvt,
          "UnsubscribeEvents gets IID_IJWZRReportEvt twice");
    // Gives back the reference taken in SubscribeEvents. Clearing the pointer afterwards makes a
    // second unsubscribe harmless to the count.
    if (sink) sink->Release();
    sink = nullptr;
    unsubscribed = true;
    return S_OK;
  }

  // Starts at 1 for the host itself, and main expects 1 again after the detach. Release frees
  // nothing at 0, as the object is a local of main.
  ULONG refs = 1;
  IJWZRReportEvt* sink = nullptr;
  bool unsubscribed = false;
};

// A copy of one delivered event, independent of the module's strings. The map keeps one value for
// each key, so a repeated key makes it smaller than the number of pairs walked, which Report uses
// to notice duplicates.
struct Event {
  std::string name;
  std::map<std::string, std::string> pairs;
};

// Walks every event's pairs with every operation of the module's iterable,
// and asks the reporter to wait from the worker, which it refuses.
class Channel final : public IReportChannel {
 public:
  // The reporter is borrowed, with no reference added.
  explicit Channel(ITallyhawk* owner) : reporter(owner) {}

  HRESULT STDMETHODCALLTYPE Report(BSTR eventName, IIterable* params, LONG) override {
    // Done before the mutex is taken, like the whole walk below, so no call into the module is
    // made with the lock held. The status is judged further down, where waitedOnWorker counts any
    // answer other than RPC_E_WRONG_THREAD.
    const HRESULT wait = reporter->WaitForDelivery(0);
    Event event{Narrow(eventName), {}};
    // Null params already count as inconsistent.
    bool consistent = params != nullptr;
    if (params) {
      IIterator* it = params->Begin();
      IIterator* end = params->End();
      IIterator* clone = it->Clone();
      // A fresh clone must stand at the same position and show the same key. Making a std::string
      // compares the characters, since the two pointers need not be equal.
      consistent = !clone->NotEqual(it) && std::string(clone->Key()) == it->Key();
      clone->Release();
      // Key and value are copied into the map before Next moves on, so nothing depends on how long
      // the module keeps the returned pointers valid.
      for (; it->NotEqual(end); it->Next()) event.pairs[it->Key()] = it->Value();
      // By now it has reached the end, where the key must be an empty string and not null. Size
      // must equal the number of distinct keys: pairs a=1 and a=2 would give a Size of 2 but a map
      // of 1, and fail. The last two tests need one key found and one not found.
      consistent = consistent && !it->NotEqual(end) && std::string(end->Key()).empty() &&
                   params->Size() == event.pairs.size() && params->Contains("zr_seqid") &&
                   !params->Contains("no such key");
      // Iterators belong to whoever asked for them, so both are released here, as the clone was
      // above. The iterable itself is left to the module.
      it->Release();
      end->Release();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    if (!consistent) ++inconsistent;
    if (wait != RPC_E_WRONG_THREAD) ++waitedOnWorker;
    events.push_back(std::move(event));
    return S_OK;
  }

  // Moves the events out and leaves an empty list, so a second call returns only what arrived
  // since the first. Call WaitForDelivery before it, or events still on their way to the channel
  // may be missing.
  std::vector<Event> Take() {
    const std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(events, {});
  }

  ITallyhawk* reporter;
  std::mutex mutex;
  std::vector<Event> events;  // guarded by mutex
  int inconsistent = 0;       // guarded by mutex
  int waitedOnWorker = 0;     // guarded by mutex
};

// Has no reference count, so the host must keep it alive for as long as the module may ask it. The
// module gets a new BSTR on each call and frees it.
class StringProvider final : public IStringProvider {
 public:
  explicit StringProvider(std::string text) : value(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE GetValue(BSTR* out) override {
    ++calls;
    *out = MakeBstr(value);
    return S_OK;
  }
  std::string value;
  std::atomic<int> calls{0};
};

// Each getter answers "hi_<n>" = "v<n>" and counts its calls.
class HostInfo final : public IHostInfo {
 public:
// The number n is used as the counter's index and, through #n, as text in both strings: getter 3
// counts in calls[3] and answers "hi_3" = "v3". A getter's number must therefore equal its place
// in kGetters, or the checks in main would name the wrong one.
#define TALLYHAWK_ABI_GETTER(n, getter)                                              \
  HRESULT STDMETHODCALLTYPE getter(BSTR* name, BSTR* value) override {               \
    ++calls[n];                                                                      \
    *name = MakeBstr("hi_" #n);                                                      \
    *value = MakeBstr("v" #n);                                                       \
    return S_OK;                                                                     \
  }
  // The order of these lines does not decide the vtable slots; the declaration of IHostInfo does.
  // The table below holds pointers to IHostInfo members, so a call through one is dispatched
  // virtually to the override made here.
  TALLYHAWK_ABI_GETTER(0, GetKp)
  TALLYHAWK_ABI_GETTER(1, GetKpOpenId)
  TALLYHAWK_ABI_GETTER(2, GetHbOpenId)
  TALLYHAWK_ABI_GETTER(3, GetMainLogin)
  TALLYHAWK_ABI_GETTER(4, GetVUserId)
  TALLYHAWK_ABI_GETTER(5, GetChannelId)
  TALLYHAWK_ABI_GETTER(6, GetCallType)
  TALLYHAWK_ABI_GETTER(7, GetCallFrom)
  TALLYHAWK_ABI_GETTER(8, GetCallExtra)
  TALLYHAWK_ABI_GETTER(9, GetColdStart)
  TALLYHAWK_ABI_GETTER(10, GetPyxId)
  TALLYHAWK_ABI_GETTER(11, GetGuid)
  TALLYHAWK_ABI_GETTER(12, GetDevBrand)
  TALLYHAWK_ABI_GETTER(13, GetDevModel)
  TALLYHAWK_ABI_GETTER(14, GetIsVip)
#undef TALLYHAWK_ABI_GETTER

  static constexpr ParamCallback kGetters[15] = {
      &IHostInfo::GetKp,       &IHostInfo::GetKpOpenId, &IHostInfo::GetHbOpenId,
      &IHostInfo::GetMainLogin, &IHostInfo::GetVUserId, &IHostInfo::GetChannelId,
      &IHostInfo::GetCallType, &IHostInfo::GetCallFrom, &IHostInfo::GetCallExtra,
      &IHostInfo::GetColdStart, &IHostInfo::GetPyxId,   &IHostInfo::GetGuid,
      &IHostInfo::GetDevBrand, &IHostInfo::GetDevModel, &IHostInfo::GetIsVip};
  // The size 15 is repeated in kGetters and in the loops of main and CheckCommonPairs, and all of
  // them must change together.
  std::array<std::atomic<int>, 15> calls{};
};

// The host's pairs for ReportElementEvent, counting the module's calls.
class HostPairs final : public IIterable {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  explicit HostPairs(Pairs entries) : pairs(std::move(entries)) {}

  // A position in the owner's list, made on the heap and deleted by its own Release. It refers to
  // the owner's pairs and counters, so the HostPairs must outlive its iterators.
  class Iterator final : public IIterator {
   public:
    Iterator(HostPairs& owner, size_t at) : owner_(owner), at_(at) {}
    void STDMETHODCALLTYPE Release() override {
      // Counted before the delete, because owner_ is gone with the object.
      owner_.calls["IIterator::Release"]++;
      delete this;
    }
    IIterator* STDMETHODCALLTYPE Clone() override {
      owner_.calls["IIterator::Clone"]++;
      return new Iterator(owner_, at_);
    }
    void STDMETHODCALLTYPE Next() override {
      owner_.calls["IIterator::Next"]++;
      // Stops at the end position, so further calls neither run past the list nor make the
      // iterator differ from End.
      if (at_ < owner_.pairs.size()) ++at_;
    }
    bool STDMETHODCALLTYPE NotEqual(IIterator* other) override {
      owner_.calls["IIterator::NotEqual"]++;
      // Compares positions only, and the cast assumes an iterator of this same class, so the
      // module must pass back one that it got from this iterable.
      return at_ != static_cast<Iterator*>(other)->at_;
    }
    const char* STDMETHODCALLTYPE Key() override {
      owner_.calls["IIterator::Key"]++;
      // The end position answers an empty string and never null. Otherwise the pointer is into the
      // owner's pairs and holds while that list is unchanged.
      return at_ < owner_.pairs.size() ? owner_.pairs[at_].first.c_str() : "";
    }
    const char* STDMETHODCALLTYPE Value() override {
      owner_.calls["IIterator::Value"]++;
      return at_ < owner_.pairs.size() ? owner_.pairs[at_].second.c_str() : "";
    }

   private:
    HostPairs& owner_;
    size_t at_;
  };

  // Only counts and frees nothing, since the object is a local of main, which expects the count to
  // stay 0.
  void STDMETHODCALLTYPE Release() override { calls["IIterable::Release"]++; }
  IIterator* STDMETHODCALLTYPE Begin() override {
    calls["IIterable::Begin"]++;
    return new Iterator(*this, 0);
  }
  IIterator* STDMETHODCALLTYPE End() override {
    calls["IIterable::End"]++;
    // The end is one past the last pair: with two pairs Begin is at 0 and End at 2. For an empty
    // list both are at 0, so a walk stops at once.
    return new Iterator(*this, pairs.size());
  }
  uint32_t STDMETHODCALLTYPE Size() override {
    calls["IIterable::Size"]++;
    return static_cast<uint32_t>(pairs.size());
  }
  bool STDMETHODCALLTYPE Contains(const char* key) override {
    calls["IIterable::Contains"]++;
    for (const auto& pair : pairs)
      if (pair.first == key) return true;
    return false;
  }

  Pairs pairs;
  std::map<std::string, int> calls;  // the UI thread only: the module reads it during the call
};

// IUnknown of a module object: its own interface and IUnknown answer, the
// identity is one object, a foreign IID and a null out-parameter are refused,
// and AddRef/Release move one count.
void CheckUnknown(IUnknown* object, REFIID own, const std::string& what) {
  void* out = nullptr;
  CheckStatus(object->QueryInterface(own, &out), S_OK, what + " QueryInterface(own IID)");
  void* identity = nullptr;
  CheckStatus(object->QueryInterface(IID_IUnknown, &identity), S_OK, what + " QueryInterface(IID_IUnknown)");
  // COM requires the same IUnknown pointer from each query on one object, so comparing the two
  // pointers compares the objects.
  Check(out && identity && static_cast<IUnknown*>(identity) == static_cast<IUnknown*>(out),
        what + " answers one identity");
  // Starts as a non-null address, so the check below can tell a cleared out-parameter from one
  // left alone.
  void* foreign = &out;
  CheckStatus(object->QueryInterface(IID_IHostElement, &foreign), E_NOINTERFACE,
              what + " QueryInterface(foreign IID)");
  Check(foreign == nullptr, what + " clears the out-parameter it refuses");
  CheckStatus(object->QueryInterface(own, nullptr), E_POINTER, what + " QueryInterface(null)");
  // Tests the difference, not the count itself, because the module may hold references of its own:
  // if AddRef returns 5, Release must return 4.
  const ULONG added = object->AddRef();
  Check(object->Release() == added - 1, what + " Release undoes AddRef");
  // Gives back the references taken by the two successful queries, so the check leaves the
  // object's count as it was.
  if (out) static_cast<IUnknown*>(out)->Release();
  if (identity) static_cast<IUnknown*>(identity)->Release();
}

// The sink's dispatch answers: there are no type libraries behind it.
void CheckSink(IJWZRReportEvt* sink) {
  CheckUnknown(sink, IID_IJWZRReportEvt, "the sink");
  void* dispatch = nullptr;
  CheckStatus(sink->QueryInterface(IID_IDispatch, &dispatch), S_OK, "the sink QueryInterface(IID_IDispatch)");
  if (dispatch) static_cast<IDispatch*>(dispatch)->Release();
  uint32_t count = 0;
  CheckStatus(sink->GetTypeInfoCount(&count), S_OK, "GetTypeInfoCount");
  Check(count == 1, "GetTypeInfoCount gives 1");
  // A non-null filler that is never followed. It only shows whether GetTypeInfo resets its
  // out-parameter when it fails.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
  CheckStatus(sink->GetTypeInfo(0, 0, &info), TYPE_E_LIBNOTREGISTERED, "GetTypeInfo(0)");
  Check(info == nullptr, "GetTypeInfo clears its out-parameter");
  // With one type info reported, 0 is the only index in range, so 1 has to be refused as a bad
  // index and not as a missing library.
  CheckStatus(sink->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX, "GetTypeInfo(1)");
  CheckStatus(sink->GetTypeInfoCount(nullptr), E_POINTER, "GetTypeInfoCount(null)");
  CheckStatus(sink->GetTypeInfo(0, 0, nullptr), E_POINTER, "GetTypeInfo(0, null)");
  Text member("OnZRReport");
  OLECHAR* names[] = {member};
  DISPID id = 0;
  CheckStatus(sink->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id), TYPE_E_LIBNOTREGISTERED, "GetIDsOfNames");
  CheckStatus(sink->Invoke(1, IID_IDispatch, 0, 1, nullptr, nullptr, nullptr, nullptr),
              TYPE_E_LIBNOTREGISTERED, "Invoke");
}

// The forwarding operations of ITallyhawk: a null object is S_OK with no
// call, an element gets its same-named setter with the arguments.
void CheckForwarding(ITallyhawk* reporter, Element& page, Element& tile) {
  // One row of the table: the call to make, the element it goes to, and a test of what that
  // element then holds. The lambdas capture nothing, so they convert to plain function pointers.
  struct Forward {
    const char* name;
    HRESULT (*call)(ITallyhawk*, IHostElement*);
    Element* target;
    bool (*took)(const Element&);
  };
  // The rows run in order, and the clearing rows rely on earlier ones having stored non-zero
  // words. Values differ between similar setters, such as 13, 23 and 24, so a swapped slot shows.
  // The last two rows store 0, which is also the initial value; that those setters were reached
  // shows in the call counts. The ids "home" and "tile" stay set and are looked for in events
  // later.
  const Forward table[] = {
      {"SetElementParam", [](ITallyhawk* r, IHostElement* o) { return r->SetElementParam(o, 11, 12); }, &tile,
       [](const Element& e) { return e.paramWords == std::make_pair<LONG_PTR, LONG_PTR>(11, 12); }},
      {"SetElementAttributeA", [](ITallyhawk* r, IHostElement* o) { return r->SetElementAttributeA(o, 13); }, &tile,
       [](const Element& e) { return e.attributeA == 13; }},
      {"ClearElementParams", [](ITallyhawk* r, IHostElement* o) { return r->ClearElementParams(o); }, &tile,
       [](const Element& e) { return e.paramWords.first == 0; }},
      {"SetPageId", [](ITallyhawk* r, IHostElement* o) { return r->SetPageId(o, Text("home")); }, &page,
       [](const Element& e) { return e.pageId.present && e.pageId.value == "home"; }},
      {"SetPageParam", [](ITallyhawk* r, IHostElement* o) { return r->SetPageParam(o, 21, 22); }, &page,
       [](const Element& e) { return e.paramWords == std::make_pair<LONG_PTR, LONG_PTR>(21, 22); }},
      {"SetPageAttributeA", [](ITallyhawk* r, IHostElement* o) { return r->SetPageAttributeA(o, 23); }, &page,
       [](const Element& e) { return e.attributeA == 23; }},
      {"ClearPageParams", [](ITallyhawk* r, IHostElement* o) { return r->ClearPageParams(o); }, &page,
       [](const Element& e) { return e.paramWords.first == 0; }},
      {"SetElementId", [](ITallyhawk* r, IHostElement* o) { return r->SetElementId(o, Text("tile")); }, &tile,
       [](const Element& e) { return e.elementId.present && e.elementId.value == "tile"; }},
      {"SetClickPolicy", [](ITallyhawk* r, IHostElement* o) { return r->SetClickPolicy(o, 2); }, &tile,
       [](const Element& e) { return e.clickPolicy == 2; }},
      {"SetExposurePolicy", [](ITallyhawk* r, IHostElement* o) { return r->SetExposurePolicy(o, 3); }, &tile,
       [](const Element& e) { return e.exposurePolicy == 3; }},
      {"SetExposureEndPolicy", [](ITallyhawk* r, IHostElement* o) { return r->SetExposureEndPolicy(o, 2); },
       &tile, [](const Element& e) { return e.exposureEndPolicy == 2; }},
      {"SetAttributeB", [](ITallyhawk* r, IHostElement* o) { return r->SetAttributeB(o, 24); }, &tile,
       [](const Element& e) { return e.attributeB == 24; }},
      {"SetUniqueId", [](ITallyhawk* r, IHostElement* o) { return r->SetUniqueId(o, Text("u1")); }, &tile,
       [](const Element& e) { return e.uniqueId.present && e.uniqueId.value == "u1"; }},
      {"SetCreatesPage", [](ITallyhawk* r, IHostElement* o) { return r->SetCreatesPage(o, 0); }, &tile,
       [](const Element& e) { return e.createsPage == 0; }},
      {"SetSkipAsCreator", [](ITallyhawk* r, IHostElement* o) { return r->SetSkipAsCreator(o, 0); }, &tile,
       [](const Element& e) { return e.skipAsCreator == 0; }},
  };
  for (const Forward& row : table) {
    // The null call comes first: it must succeed, and it passes no element that could be changed.
    CheckStatus(row.call(reporter, nullptr), S_OK, std::string(row.name) + "(null)");
    CheckStatus(row.call(reporter, row.target), S_OK, row.name);
    Check(row.took(*row.target), std::string(row.name) + " reaches the element's setter");
  }
}

// Gives the first event of that name or null. The pointer is into the caller's vector and holds
// only while that is not changed.
const Event* Find(const std::vector<Event>& events, const std::string& name) {
  for (const Event& event : events)
    if (event.name == name) return &event;
  return nullptr;
}

// Every delivered event carries the reporter's strings, the global
// parameter and each host callback's pair.
void CheckCommonPairs(const Event& event, bool withCustomParam) {
  const std::string what = "\"" + event.name + "\" ";
  // Turns a missing key into the text "<absent>", so that presence and value are checked by one
  // comparison, and a key that must be missing can be tested the same way.
  auto pair = [&](const std::string& key) {
    const auto found = event.pairs.find(key);
    return found == event.pairs.end() ? std::string("<absent>") : found->second;
  };
  Check(pair("zr_user_id") == "user7", what + "carries zr_user_id=user7, not " + pair("zr_user_id"));
  Check(pair("zr_business_id") == "biz", what + "carries zr_business_id=biz");
  // Main adds e1, e2 and e1 again: the repeated id is dropped, the order of first adding is kept
  // and the ids are joined by "#".
  Check(pair("tab_experiment_id") == "e1#e2", what + "carries tab_experiment_id=e1#e2");
  // Set from a second thread in main, so this also shows that a value accepted there reaches the
  // events.
  Check(pair("zr_experiment_name") == "n1", what + "carries zr_experiment_name=n1");
  Check(pair("cp") == (withCustomParam ? "1" : "<absent>"), what + "global parameter cp: " + pair("cp"));
  // Main sets this parameter and then sets it again with a null value, which must remove it and
  // not leave an empty one.
  Check(pair("gone") == "<absent>", what + "has no removed parameter");
  for (int n = 0; n < 15; ++n)
    Check(pair("hi_" + std::to_string(n)) == "v" + std::to_string(n), what + "carries hi_" + std::to_string(n));
}

}  // namespace

int main(int argc, char** argv) {
  ModuleEntries entries{};
  if (!LoadModuleEntries(argc, argv, &entries)) return 1;
  ITallyhawk* reporter = entries.getTallyhawk();
  IReportWindowMgr* windows = entries.getReportWindowMgr();
  if (!reporter || !windows) {
    std::fprintf(stderr, "abi_host: an entry point gives no object\n");
    return 1;
  }
  // Asks both entry points a second time; they must return the same pointers as before.
  Check(reporter == entries.getTallyhawk() && windows == entries.getReportWindowMgr(),
        "each entry point gives one object");
  CheckUnknown(windows, IID_IReportWindowMgr, "the window manager");

  // A window holding a page holding a tile.
  Element window("main", RECT{0, 0, 800, 600});
  Element page("page", RECT{0, 0, 800, 600});
  Element tile("tile", RECT{10, 10, 110, 110});
  // The id that FindById looks for below; 99 is used there as one that no window has.
  window.windowId = 7;
  window.child = &page;
  page.child = &tile;
  // Set straight on the element, before the module knows it, so the text is there whenever the
  // module calls GetParams.
  tile.params.Set(Text("pos=1"));
  Framework framework;
  Channel channel(reporter);
  // The window above is named "main", which this list holds and the excluded list does not.
  StringProvider mainWindows(";main;");
  StringProvider excludedWindows(";none;");
  StringProvider baseName("abi-host");
  HostInfo info;

  CheckStatus(reporter->SetReportChannel(&channel), S_OK, "SetReportChannel");
  CheckStatus(reporter->SetSettingsFileNameProvider(&baseName), S_OK, "SetSettingsFileNameProvider");
  CheckStatus(reporter->SetMainWindowListProvider(&mainWindows), S_OK, "SetMainWindowListProvider");
  CheckStatus(reporter->SetExcludedWindowListProvider(&excludedWindows), S_OK, "SetExcludedWindowListProvider");
  CheckStatus(reporter->SetParamCallbackOwner(&info), S_OK, "SetParamCallbackOwner");
  for (int n = 0; n < 15; ++n)
    CheckStatus(reporter->RegisterParamCallback(Text("key" + std::to_string(n)), HostInfo::kGetters[n]), S_OK,
                "RegisterParamCallback");
  CheckStatus(reporter->SetReservedObject(&framework), S_OK, "SetReservedObject");
  CheckStatus(reporter->SetDefaultClickPolicy(2), S_OK, "SetDefaultClickPolicy");
  CheckStatus(reporter->SetDefaultExposurePolicy(2), S_OK, "SetDefaultExposurePolicy");
  CheckStatus(reporter->SetDefaultExposureEndPolicy(1), S_OK, "SetDefaultExposureEndPolicy");
  CheckStatus(reporter->SetCustomParam(Text("cp"), Text("1")), S_OK, "SetCustomParam");
  CheckStatus(reporter->SetCustomParam(Text("gone"), Text("x")), S_OK, "SetCustomParam");
  CheckStatus(reporter->SetCustomParam(Text("gone"), nullptr), S_OK, "SetCustomParam(name, null)");
  CheckStatus(reporter->SetUserId(Text("user7")), S_OK, "SetUserId");
  CheckStatus(reporter->SetBusinessId(Text("biz")), S_OK, "SetBusinessId");
  for (const char* id : {"e1", "e2", "e1"})
    CheckStatus(reporter->AddExperimentId(Text(id)), S_OK, "AddExperimentId");
  // Another thread: the string setters take it, UI-thread operations refuse it.
  std::thread([&] {
    // The thread is joined at once, so nothing runs in parallel; only the calling thread's
    // identity differs.
    CheckStatus(reporter->AddExperimentName(Text("n1")), S_OK, "AddExperimentName from another thread");
    CheckStatus(reporter->RescanNow(), RPC_E_WRONG_THREAD, "RescanNow from another thread");
    CheckStatus(reporter->SetPageId(&page, Text("elsewhere")), RPC_E_WRONG_THREAD,
                "SetPageId from another thread");
  }).join();
  // Must stay before CheckForwarding, which sets the page id to "home" and would hide whether the
  // refused call had stored "elsewhere".
  Check(!page.pageId.present, "a refused operation calls no host object");
  CheckForwarding(reporter, page, tile);

  CheckStatus(reporter->AttachHostFramework(nullptr), E_FAIL, "AttachHostFramework(null)");
  CheckStatus(reporter->AttachHostFramework(&framework), S_OK, "AttachHostFramework");
  // Borrowed from the framework, which holds the reference, so it must not be used after the
  // detach below.
  IJWZRReportEvt* sink = framework.sink;
  Check(sink != nullptr, "the framework holds the sink");
  if (!sink) return 1;
  CheckSink(sink);

  // The framework's events: the window registered, the page and tile seen
  // by a scan, a click, the window hidden, then closed.
  CheckStatus(sink->OnZRReport(TALLYHAWK_EVENT_WINDOW_REGISTERED, &window, 0, 0), S_OK, "OnZRReport(8)");
  // Starts at -1, so a call that reports success without writing the count is noticed.
  LONG count = -1;
  CheckStatus(windows->GetWindowCount(&count), S_OK, "GetWindowCount");
  Check(count == 1, "event 8 registers the window");
  CheckStatus(reporter->RescanNow(), S_OK, "RescanNow");
  for (const TallyhawkHostEventKind kind :
       {TALLYHAWK_EVENT_ELEMENT_CHANGED, TALLYHAWK_EVENT_ELEMENT_UPDATED, TALLYHAWK_EVENT_TICK})
    CheckStatus(sink->OnZRReport(kind, &tile, 0, 0), S_OK, "OnZRReport(" + std::to_string(kind) + ")");
  CheckStatus(sink->OnZRReport(TALLYHAWK_EVENT_ELEMENT_CLICKED, &tile, 0, 0), S_OK, "OnZRReport(7)");
  CheckStatus(sink->OnZRReport(TALLYHAWK_EVENT_WINDOW_HIDDEN, &window, 0, 0), S_OK, "OnZRReport(2)");
  // Kept outside the call because its counters are read near the end of main.
  HostPairs pairs({{"trigger_source", "abi"}, {"note", "n"}});
  CheckStatus(reporter->ReportElementEvent(Text("host_evt"), &pairs), S_OK, "ReportElementEvent");
  // Delivery happens on the module's worker, so the events can be taken only after this returns
  // S_OK.
  CheckStatus(reporter->WaitForDelivery(20000), S_OK, "WaitForDelivery");
  std::vector<Event> events = channel.Take();

  // The manager's own operations on the registered window.
  IHostElement* found = nullptr;
  CheckStatus(windows->FindById(7, &found), S_OK, "FindById(7)");
  Check(found == &window, "FindById gives the window");
  // FindById hands out a reference of its own, which has to be given back for the final count to
  // be 1.
  if (found) found->Release();
  // Filled with an unrelated element, because a missing id must leave the pointer as it was,
  // unlike a refused QueryInterface, which clears it.
  found = &tile;
  CheckStatus(windows->FindById(99, &found), E_FAIL, "FindById(99)");
  Check(found == &tile, "FindById leaves the out-parameter of a missing id");
  IHostElement* at = nullptr;
  CheckStatus(windows->GetWindowAt(0, &at), S_OK, "GetWindowAt(0)");
  Check(at == &window, "GetWindowAt(0) gives the window");
  if (at) at->Release();
  // One window is registered, so index 1 is just past the end. The answer is 1, the value of
  // S_FALSE, which is a success code and not an error.
  CheckStatus(windows->GetWindowAt(1, &at), 1, "GetWindowAt(1)");
  CheckStatus(windows->GetWindowAt(0, nullptr), E_POINTER, "GetWindowAt(0, null)");
  CheckStatus(windows->FindById(7, nullptr), E_POINTER, "FindById(7, null)");
  CheckStatus(windows->GetWindowCount(nullptr), S_OK, "GetWindowCount(null)");
  // Adding the same window again succeeds but must not make a second entry, as the count after it
  // shows.
  CheckStatus(windows->AddWindow(&window), S_OK, "AddWindow of a registered window");
  CheckStatus(windows->GetWindowCount(&count), S_OK, "GetWindowCount");
  Check(count == 1, "a window is registered once");
  CheckStatus(windows->SetExtraObject(&framework), S_OK, "SetExtraObject");
  CheckStatus(windows->SetExtraWindow(&page), S_OK, "SetExtraWindow");
  // Null takes back the extra objects set above, so that neither is still held when the references
  // are counted.
  CheckStatus(windows->SetExtraObject(nullptr), S_OK, "SetExtraObject(null)");
  CheckStatus(windows->SetExtraWindow(nullptr), S_OK, "SetExtraWindow(null)");
  CheckStatus(sink->OnZRReport(TALLYHAWK_EVENT_WINDOW_CLOSED, &window, 0, 0), S_OK, "OnZRReport(9)");
  // The closing event has already unregistered the window, so there is nothing to remove and the
  // answer is 1. The add and remove that follow show that a closed window can be registered again.
  CheckStatus(windows->RemoveWindow(&window), 1, "RemoveWindow of a closed window");
  CheckStatus(windows->AddWindow(&window), S_OK, "AddWindow");
  CheckStatus(windows->RemoveWindow(&window), S_OK, "RemoveWindow");

  // Later events go without the cleared global parameters.
  CheckStatus(reporter->ClearCustomParams(), S_OK, "ClearCustomParams");
  // Null pairs are allowed: the event must still arrive with the common pairs, but without "cp".
  CheckStatus(reporter->ReportElementEvent(Text("host_evt_after"), nullptr), S_OK, "ReportElementEvent(null)");
  CheckStatus(reporter->WaitForDelivery(20000), S_OK, "WaitForDelivery");
  std::vector<Event> later = channel.Take();

  CheckStatus(reporter->DetachHostFramework(nullptr), E_FAIL, "DetachHostFramework(null)");
  CheckStatus(reporter->DetachHostFramework(&framework), S_OK, "DetachHostFramework");
  Check(framework.unsubscribed, "DetachHostFramework unsubscribes");
  // Comes after the last wait, so no event is still expected. The channel is a local of main and
  // must not be called once main returns.
  CheckStatus(reporter->SetReportChannel(nullptr), S_OK, "SetReportChannel(null)");

  // What reached the host.
  for (const char* name : {"zr_pgin", "zr_imp", "zr_clck", "host_evt"}) {
    const Event* event = Find(events, name);
    Check(event != nullptr, std::string("the channel got \"") + name + "\"");
    if (event) CheckCommonPairs(*event, true);
  }
  // The count test comes first because at throws for a missing key, which would end the run
  // instead of reporting a failed check.
  if (const Event* pgin = Find(events, "zr_pgin")) Check(pgin->pairs.count("zr_pgid") && pgin->pairs.at("zr_pgid") == "home", "zr_pgin is the page home");
  if (const Event* imp = Find(events, "zr_imp")) Check(imp->pairs.count("zr_eid") && imp->pairs.at("zr_eid") == "tile", "zr_imp is the tile");
  const Event* after = Find(later, "host_evt_after");
  Check(after != nullptr, "the channel got \"host_evt_after\"");
  if (after) CheckCommonPairs(*after, false);
  {
    const std::lock_guard<std::mutex> lock(channel.mutex);
    Check(channel.inconsistent == 0, "the module's iterable walks, clones, counts and finds its pairs");
    Check(channel.waitedOnWorker == 0, "WaitForDelivery from the channel gives RPC_E_WRONG_THREAD");
  }

  // Every host operation the module calls was reached through its slot.
  for (int op = 0; op < kOpCount; ++op)
    Check(elementCalls[op] > 0, std::string("the module called IHostElement::") + kOpNames[op]);
  for (int n = 0; n < 15; ++n) Check(info.calls[n] > 0, "the module called IHostInfo getter " + std::to_string(n));
  Check(baseName.calls > 0, "the module asked the settings base name");
  // The excluded list goes through the same slot; the module asks it only
  // for a window shown, whose visit events wait on the worker.
  Check(mainWindows.calls > 0, "the module asked the main window list");
  // Reading a counter that was never touched creates it with 0, so an operation the module did not
  // call fails here. Clone and Size are left out of the list, so the module is free not to call
  // them.
  for (const char* op : {"IIterable::Contains", "IIterable::Begin", "IIterable::End", "IIterator::NotEqual",
                         "IIterator::Key", "IIterator::Value", "IIterator::Next", "IIterator::Release"})
    Check(pairs.calls[op] > 0, std::string("the module called ") + op);
  Check(pairs.calls["IIterable::Release"] == 0, "the module does not release the host's iterable");
  // Begin, End and Clone each create one iterator, so their sum must equal the releases: one plain
  // walk makes 1 + 1 + 0 = 2 and needs 2 releases.
  Check(pairs.calls["IIterable::Begin"] + pairs.calls["IIterable::End"] + pairs.calls["IIterator::Clone"] ==
            pairs.calls["IIterator::Release"],
        "the module releases every iterator it takes");

  // Every reference the module took is given back.
  for (const Element* element : {&window, &page, &tile})
    Check(element->refs == 1, element->name + " holds only the host's reference, not " +
                                  std::to_string(element->refs));
  // Covers the references taken through SetReservedObject, SetExtraObject and the attach, so it is
  // meaningful only after the detach.
  Check(framework.refs == 1, "the framework holds only the host's reference");

  if (failures == 0) std::puts("abi_host: every operation answered through its vtable slot");
  return failures == 0 ? 0 : 1;
}
