// The ITallyhawk operations: registrations, global parameters, forwarding
// to host objects, policies, identifiers, rescan and the wait for delivery.
// Every operation that touches tracking state or host objects refuses a
// thread other than the UI thread before it reads anything.
#include <memory>

#include "core/com_guard.h"
#include "core/tallyhawk.h"
#include "host/settings_cache.h"
#include "platform/bstr.h"

namespace {

// Appends `value` to the "#"-joined list once, in the order of first addition.
void AddToList(std::set<std::u16string>& set, std::u16string& list, BSTR value) {
  std::u16string text = platform::FromBstrOrEmpty(value);
  // The match is exact, so case matters. Adding "a", "b", "a" gives "a#b", while "A" would be a
  // further entry.
  if (set.count(text)) return;
  // Build the new list first so that running out of memory changes nothing.
  std::u16string extended = list.empty() ? text : list + u"#" + text;
  // This insertion is the last step that can fail, so set and list stay in agreement. It must
  // follow the building of the extended list, which still reads text.
  set.insert(std::move(text));
  list = std::move(extended);
}

}  // namespace

// Each change builds a new map and replaces the snapshot whole, so tasks
// already posted keep the one they share; running out of memory leaves the
// old snapshot in place.
HRESULT CTallyhawk::SetCustomParam(BSTR name, BSTR value) {
  // Evaluated here and not in the lambda, where __func__ would name the lambda's call operator in
  // the debug log instead of this method.
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    if (!name) return S_OK;
    std::u16string key = platform::FromBstrOrEmpty(name);
    // A null value removes the parameter, whereas an empty string is stored as a value. An event
    // posted between setting "k" and removing it still carries "k".
    if (!value) {
      // Tested first so that removing an unknown name does not copy the whole map.
      if (!customParams->count(key)) return S_OK;
      auto next = std::make_shared<CustomParams>(*customParams);
      next->erase(key);
      customParams = std::move(next);
    } else if (!key.empty()) {
      auto next = std::make_shared<CustomParams>(*customParams);
      next->insert_or_assign(std::move(key), platform::FromBstrOrEmpty(value));
      customParams = std::move(next);
    }
    return S_OK;
  });
}

// Registering a key again replaces its callback for later posts; an empty key is ignored and still
// answers S_OK.
HRESULT CTallyhawk::RegisterParamCallback(BSTR key, ParamCallback callback) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    std::u16string text = platform::FromBstrOrEmpty(key);
    if (text.empty()) return S_OK;
    auto next = std::make_shared<ParamCallbacks>(*paramCallbacks);
    next->insert_or_assign(std::move(text), callback);
    paramCallbacks = std::move(next);
    return S_OK;
  });
}

HRESULT CTallyhawk::ClearCustomParams() {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    // A fresh empty map, not a null pointer: SetCustomParam dereferences customParams without a
    // test, and tasks already queued keep the old map.
    customParams = std::make_shared<const CustomParams>();
    return S_OK;
  });
}

// A null element is accepted and ignored, and whatever the element does with the call, the host
// gets S_OK. The other element setters follow the same pattern.
HRESULT CTallyhawk::SetElementParam(IHostElement* object, LONG_PTR first, LONG_PTR second) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetParam(first, second);
  return S_OK;
}

HRESULT CTallyhawk::SetElementAttributeA(IHostElement* object, LONG_PTR value) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetAttributeA(value);
  return S_OK;
}

HRESULT CTallyhawk::ClearElementParams(IHostElement* object) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->ClearParams();
  return S_OK;
}

HRESULT CTallyhawk::SetPageId(IHostElement* object, BSTR pageId) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetPageId(pageId);
  return S_OK;
}

// Page and element parameters take the same path to the object's SetParam, so they are not kept
// apart here. A call from a wrong thread is logged under the name SetElementParam.
HRESULT CTallyhawk::SetPageParam(IHostElement* object, LONG_PTR first, LONG_PTR second) {
  return SetElementParam(object, first, second);
}

HRESULT CTallyhawk::SetPageAttributeA(IHostElement* object, LONG_PTR value) {
  return SetElementAttributeA(object, value);
}

HRESULT CTallyhawk::ClearPageParams(IHostElement* object) { return ClearElementParams(object); }

HRESULT CTallyhawk::SetElementId(IHostElement* object, BSTR elementId) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetElementId(elementId);
  return S_OK;
}

HRESULT CTallyhawk::SetClickPolicy(IHostElement* object, LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetClickPolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetExposurePolicy(IHostElement* object, LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetExposurePolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetExposureEndPolicy(IHostElement* object, LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetExposureEndPolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetAttributeB(IHostElement* object, LONG_PTR value) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetAttributeB(value);
  return S_OK;
}

HRESULT CTallyhawk::AttachHostFramework(IHostFramework* framework) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  // Unlike a null element, a null framework is an error. Otherwise the framework's own result goes
  // back to the host.
  if (!framework) return E_FAIL;
  return framework->SubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt, 0, reportEvtSink.Get());
}

HRESULT CTallyhawk::DetachHostFramework(IHostFramework* framework) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  // Flushing and clearing come before the null test, so detaching with a null framework still does
  // both and then returns E_FAIL.
  FlushSettings();
  tracker.ClearVisibleSet();
  if (!framework) return E_FAIL;
  return framework->UnsubscribeEvents(IID_IJWZRReportEvt, IID_IJWZRReportEvt);
}

// Stores the bare pointer without taking a reference. Each task carries the channel that was set
// when it was posted, so a replaced channel must stay alive until the tasks queued with it have
// been delivered; WaitForDelivery can establish that.
HRESULT CTallyhawk::SetReportChannel(IReportChannel* channel) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  reportChannel = channel;
  return S_OK;
}

HRESULT CTallyhawk::SetReservedObject(IUnknown* object) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  reservedHostObject = object;
  return S_OK;
}

HRESULT CTallyhawk::SetExcludedWindowListProvider(IStringProvider* provider) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  providers.excludedWindowListProvider = provider;
  return S_OK;
}

HRESULT CTallyhawk::SetMainWindowListProvider(IStringProvider* provider) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  providers.mainWindowListProvider = provider;
  return S_OK;
}

HRESULT CTallyhawk::SetSettingsFileNameProvider(IStringProvider* provider) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  // Copied into each task at posting, so a change reaches later events only, and the old provider
  // must outlive the queued ones.
  providers.settingsFileNameProvider = provider;
  return S_OK;
}

HRESULT CTallyhawk::SetParamCallbackOwner(IHostInfo* owner) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  paramCallbackOwner = owner;
  return S_OK;
}

HRESULT CTallyhawk::SetDefaultClickPolicy(LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  tracker.SetDefaultClickPolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetDefaultExposurePolicy(LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  tracker.SetDefaultExposurePolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetDefaultExposureEndPolicy(LONG policy) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  tracker.SetDefaultExposureEndPolicy(policy);
  return S_OK;
}

HRESULT CTallyhawk::SetUniqueId(IHostElement* object, BSTR uniqueId) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetUniqueId(uniqueId);
  return S_OK;
}

HRESULT CTallyhawk::StoreUnderStringsLock(std::optional<std::u16string>& member, BSTR value) {
  return core::GuardedCall([&] {
    // Converted before the lock is taken, which keeps the allocation out of the locked section and
    // leaves both the member and the cached strings untouched if it fails.
    std::optional<std::u16string> copy = platform::FromBstr(value);
    std::lock_guard<std::mutex> guard(stringsLock);
    // Without this the next post would share the old strings, since the lifecycle version does not
    // move when a member changes here.
    postedState.reset();
    member = std::move(copy);
    return S_OK;
  });
}

HRESULT CTallyhawk::AddUnderStringsLock(std::set<std::u16string>& set, std::u16string& list,
                                        BSTR value) {
  return core::GuardedCall([&] {
    // The lock spans lookup and append together; otherwise two threads adding the same value could
    // both miss it and list it twice.
    std::lock_guard<std::mutex> guard(stringsLock);
    // Dropped even when the value turns out to be a duplicate, which costs the next post one
    // rebuild with equal contents.
    postedState.reset();
    AddToList(set, list, value);
    return S_OK;
  });
}

// No thread check here or in the three setters below: they touch only members guarded by
// stringsLock.
HRESULT CTallyhawk::SetUserId(BSTR value) { return StoreUnderStringsLock(userId, value); }

HRESULT CTallyhawk::AddExperimentId(BSTR experimentId) {
  // Set and list must be passed as a matching pair, because the set decides what the list already
  // contains.
  return AddUnderStringsLock(experimentIdSet, experimentIds, experimentId);
}

HRESULT CTallyhawk::SetBusinessId(BSTR value) { return StoreUnderStringsLock(businessId, value); }

HRESULT CTallyhawk::AddExperimentName(BSTR experimentName) {
  return AddUnderStringsLock(experimentNameSet, experimentNames, experimentName);
}

HRESULT CTallyhawk::SetCreatesPage(IHostElement* object, LONG flag) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetCreatesPage(flag);
  return S_OK;
}

HRESULT CTallyhawk::SetSkipAsCreator(IHostElement* object, LONG flag) {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  if (object) object->SetSkipAsCreator(flag);
  return S_OK;
}

HRESULT CTallyhawk::RescanNow() {
  if (WrongThread(__func__)) return RPC_E_WRONG_THREAD;
  return core::GuardedCall([&] {
    // The scan runs inside this call instead of waiting for the rescan timer.
    tracker.Rescan();
    return S_OK;
  });
}

// The worker cannot wait for its own queue (a channel or callback calling
// back would wait for itself), so it is refused there.
HRESULT CTallyhawk::WaitForDelivery(uint32_t limitMs) {
  if (pool.onWorker()) return RPC_E_WRONG_THREAD;
  // S_FALSE means the limit passed first. It counts as success for SUCCEEDED, so callers must
  // compare with S_OK. Launch pauses use up the limit too: waiting 1000 ms right after the first
  // launch event ends in S_FALSE, as the worker sleeps 1500 ms before composing it.
  return core::GuardedCall([&] { return pool.waitIdle(limitMs) ? S_OK : S_FALSE; });
}
