// String providers and the host-information object of the substitute host.
#include "fakehost/fake_providers.h"

#include "fakehost/text.h"

namespace fakehost {
namespace {

// Answers string queries with whatever a test has set. kGetters pairs each IHostInfo getter with
// its name, and a row's index is the key to everything else: the slot in answers_, the value of
// lastCalled_ and the number each getter passes to Fill. Set and Calls turn a callback into that
// index, and GetterByName turns a name into a callback. Answers and counts are read and written
// under lock_, so tests and callers may be on different threads. FakeStringProvider is separate
// and holds a single value.
struct Getter {
  std::string_view name;
  ParamCallback callback;
};

// Index order is the order of IHostInfo's getters.
constexpr std::array<Getter, FakeHostInfo::kGetterCount> kGetters = {{
    {"GetKp", &IHostInfo::GetKp},
    {"GetKpOpenId", &IHostInfo::GetKpOpenId},
    {"GetHbOpenId", &IHostInfo::GetHbOpenId},
    {"GetMainLogin", &IHostInfo::GetMainLogin},
    {"GetVUserId", &IHostInfo::GetVUserId},
    {"GetChannelId", &IHostInfo::GetChannelId},
    {"GetCallType", &IHostInfo::GetCallType},
    {"GetCallFrom", &IHostInfo::GetCallFrom},
    {"GetCallExtra", &IHostInfo::GetCallExtra},
    {"GetColdStart", &IHostInfo::GetColdStart},
    {"GetPyxId", &IHostInfo::GetPyxId},
    {"GetGuid", &IHostInfo::GetGuid},
    {"GetDevBrand", &IHostInfo::GetDevBrand},
    {"GetDevModel", &IHostInfo::GetDevModel},
    {"GetIsVip", &IHostInfo::GetIsVip},
}};

// Linear search over the table; a callback without a row gives nullopt, which Set reports as false
// and Calls as 0.
std::optional<size_t> IndexOf(ParamCallback callback) {
  for (size_t i = 0; i < kGetters.size(); ++i)
    if (kGetters[i].callback == callback) return i;
  return std::nullopt;
}

}  // namespace

HRESULT FakeStringProvider::GetValue(BSTR* value) {
  // Counted before the null check, so a call refused with E_POINTER counts too.
  ++calls_;
  if (!value) return E_POINTER;
  std::lock_guard<std::mutex> guard(lock_);
  *value = NewBstr(ToUtf16Opt(value_));
  // The status is the same whether or not a value is set, unlike Fill, which answers S_FALSE for
  // an absent text.
  return S_OK;
}

void FakeStringProvider::Set(std::optional<std::string> value) {
  std::lock_guard<std::mutex> guard(lock_);
  value_ = std::move(value);
}

std::optional<ParamCallback> FakeHostInfo::GetterByName(std::string_view getterName) {
  for (const auto& getter : kGetters)
    if (getter.name == getterName) return getter.callback;
  return std::nullopt;
}

bool FakeHostInfo::Set(ParamCallback getter, std::optional<std::string> name,
                       std::optional<std::string> value) {
  const auto index = IndexOf(getter);
  if (!index) return false;
  std::lock_guard<std::mutex> guard(lock_);
  // Name and value change under one lock, so a getter on another thread cannot see the new name
  // with the old value. The call count is left as it was.
  answers_[*index].name = ToUtf16Opt(name);
  answers_[*index].value = ToUtf16Opt(value);
  return true;
}

int FakeHostInfo::Calls(ParamCallback getter) const {
  const auto index = IndexOf(getter);
  if (!index) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  return answers_[*index].calls;
}

int FakeHostInfo::TotalCalls() const {
  std::lock_guard<std::mutex> guard(lock_);
  int total = 0;
  for (const Answer& answer : answers_) total += answer.calls;
  return total;
}

std::optional<std::string_view> FakeHostInfo::LastCalled() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!lastCalled_) return std::nullopt;
  // The view points at a string literal in the table, so it stays valid after the lock is released
  // and even after this object is gone.
  return kGetters[*lastCalled_].name;
}

bool FakeHostInfo::OutParamsArrivedAbsent() const {
  std::lock_guard<std::mutex> guard(lock_);
  return outParamsArrivedAbsent_;
}

HRESULT FakeHostInfo::Fill(size_t index, BSTR* name, BSTR* value) {
  std::lock_guard<std::mutex> guard(lock_);
  Answer& answer = answers_[index];
  // Count and last getter are recorded before the pointer check, so refused calls appear in Calls,
  // TotalCalls and LastCalled.
  ++answer.calls;
  lastCalled_ = index;
  if (!name || !value) return E_POINTER;
  // Reads what the caller passed in, so both out-parameters must be initialised. Fill never sets
  // the flag back to true: one call with a non-null value marks the object from then on.
  if (*name || *value) outParamsArrivedAbsent_ = false;
  // An absent text leaves its out-parameter untouched. With a name set but no value, `*name` is
  // written, `*value` keeps what it had and the status is S_FALSE.
  if (answer.name) *name = NewBstr(answer.name);
  if (answer.value) *value = NewBstr(answer.value);
  return answer.name && answer.value ? S_OK : S_FALSE;
}

// The number must equal the getter's row in kGetters: GetCallType is row 6 and passes 6. A row
// inserted in the middle shifts all later ones, and their numbers here must follow, or answers and
// counts land on the wrong getter.
HRESULT FakeHostInfo::GetKp(BSTR* n, BSTR* v) { return Fill(0, n, v); }
HRESULT FakeHostInfo::GetKpOpenId(BSTR* n, BSTR* v) { return Fill(1, n, v); }
HRESULT FakeHostInfo::GetHbOpenId(BSTR* n, BSTR* v) { return Fill(2, n, v); }
HRESULT FakeHostInfo::GetMainLogin(BSTR* n, BSTR* v) { return Fill(3, n, v); }
HRESULT FakeHostInfo::GetVUserId(BSTR* n, BSTR* v) { return Fill(4, n, v); }
HRESULT FakeHostInfo::GetChannelId(BSTR* n, BSTR* v) { return Fill(5, n, v); }
HRESULT FakeHostInfo::GetCallType(BSTR* n, BSTR* v) { return Fill(6, n, v); }
HRESULT FakeHostInfo::GetCallFrom(BSTR* n, BSTR* v) { return Fill(7, n, v); }
HRESULT FakeHostInfo::GetCallExtra(BSTR* n, BSTR* v) { return Fill(8, n, v); }
HRESULT FakeHostInfo::GetColdStart(BSTR* n, BSTR* v) { return Fill(9, n, v); }
HRESULT FakeHostInfo::GetPyxId(BSTR* n, BSTR* v) { return Fill(10, n, v); }
HRESULT FakeHostInfo::GetGuid(BSTR* n, BSTR* v) { return Fill(11, n, v); }
HRESULT FakeHostInfo::GetDevBrand(BSTR* n, BSTR* v) { return Fill(12, n, v); }
HRESULT FakeHostInfo::GetDevModel(BSTR* n, BSTR* v) { return Fill(13, n, v); }
// Last of the 15 rows, 0 to 14. A getter added after it takes index 15, a row at the table's end
// and a kGetterCount of 16; a table with more rows than kGetterCount does not compile.
HRESULT FakeHostInfo::GetIsVip(BSTR* n, BSTR* v) { return Fill(14, n, v); }

}  // namespace fakehost
