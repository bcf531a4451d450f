// The host's string providers (window lists, settings file base name) and
// its host-information object whose getters the reporter registers as
// parameter callbacks. Both are called on the reporter's worker thread too,
// so their values are guarded by a lock.
#ifndef TALLYHAWK_TOOLS_HOST_FAKE_PROVIDERS_H
#define TALLYHAWK_TOOLS_HOST_FAKE_PROVIDERS_H

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tallyhawk/host.h"

namespace fakehost {

class FakeStringProvider final : public IStringProvider {
 public:
  FakeStringProvider() = default;
  explicit FakeStringProvider(std::optional<std::string> value) : value_(std::move(value)) {}

  // Fills `value` with a new BSTR (null when the value is absent).
  HRESULT STDMETHODCALLTYPE GetValue(BSTR* value) override;

  void Set(std::optional<std::string> value);
  int Calls() const { return calls_; }

 private:
  mutable std::mutex lock_;
  std::optional<std::string> value_;  // guarded by lock_
  std::atomic<int> calls_{0};
};

class FakeHostInfo final : public IHostInfo {
 public:
  static constexpr size_t kGetterCount = 15;

  HRESULT STDMETHODCALLTYPE GetKp(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetKpOpenId(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHbOpenId(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetMainLogin(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetVUserId(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetChannelId(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetCallType(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetCallFrom(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetCallExtra(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetColdStart(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetPyxId(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetGuid(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetDevBrand(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetDevModel(BSTR* name, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetIsVip(BSTR* name, BSTR* value) override;

  // The getter called `getterName` ("GetKp", ...), if there is one.
  static std::optional<ParamCallback> GetterByName(std::string_view getterName);

  // What the getter fills in; an absent part is left untouched (absent).
  // Returns false for a pointer that is no getter of IHostInfo.
  bool Set(ParamCallback getter, std::optional<std::string> name,
           std::optional<std::string> value);
  int Calls(ParamCallback getter) const;
  // Calls of every getter together.
  int TotalCalls() const;
  // The name of the getter called last ("GetKp", ...), if any was.
  std::optional<std::string_view> LastCalled() const;
  // False once a getter was handed an out-parameter that already held a
  // string: a caller must pass both absent.
  bool OutParamsArrivedAbsent() const;

 private:
  // Kept in UTF-16, as a host's getters hold what they hand out.
  struct Answer {
    std::optional<std::u16string> name;
    std::optional<std::u16string> value;
    int calls = 0;
  };
  HRESULT Fill(size_t index, BSTR* name, BSTR* value);

  mutable std::mutex lock_;
  std::array<Answer, kGetterCount> answers_;  // guarded by lock_
  std::optional<size_t> lastCalled_;          // guarded by lock_
  bool outParamsArrivedAbsent_ = true;        // guarded by lock_
};

}  // namespace fakehost

#endif
