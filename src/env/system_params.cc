// The 13 device and environment values, the providers that hand them out
// as BSTRs, and the order both are read in.
// Kept values live in the subsystem's state; "ctime" is fresh per event and
// "os", "pt" and "zr_mac" are constants. The screen values keep only a
// found screen: without one they are asked again at the next event.
#include "env/system_params.h"

#include <array>
#include <utility>

#include "env/now_ms_string.h"
#include "env/settings_path.h"
#include "env/system_info.h"
#include "env/system_param_providers.h"
#include "platform/decimal_text.h"
#include "platform/text.h"

namespace env {

namespace {

ProviderCaches& Caches() { return State().providers; }

std::u16string AppVersion() {
  return Kept(Caches().appVersion, [] { return GetFileVersionString(GetModulePath(ModuleKind::Executable)); });
}

std::u16string Dpi() {
  return KeptUnless(Caches().dpi, u"0", [] { return platform::DecimalText(GetDpiPercent()); });
}

std::u16string Os() { return u"5"; }

std::u16string OsVersion() { return Kept(Caches().osVersion, GetOsVersionString); }

std::u16string Pt() { return u"10"; }

std::u16string Resolution() { return KeptUnless(Caches().resolution, kNoScreen, GetScreenResolution); }

std::u16string WifiMac() {
  return Kept(Caches().wifiMac, [] { return GetWifiInfo().second; });
}

std::u16string WifiSsid() {
  return Kept(Caches().wifiSsid, [] { return GetWifiInfo().first; });
}

std::u16string ZrMac() { return std::u16string(); }

std::u16string OsBitness() {
  return Kept(Caches().osBitness, [] { return platform::DecimalText(GetNativeBitness()); });
}

std::u16string OsType() {
  return Kept(Caches().osType, [] { return platform::DecimalText(GetOsCode()); });
}

struct Row {
  const char16_t* key;
  std::u16string (*value)();
  // Where the value is kept once found; null for a constant or for a value
  // asked at every event.
  std::u16string ProviderCaches::*kept = nullptr;
};

// The 13 keys and their values; both tables below are made from these.
constexpr std::array<Row, kSystemValueCount> kRows = {{
    {u"app_vr", AppVersion, &ProviderCaches::appVersion},
    {u"ctime", NowMsString},
    {u"dpi", Dpi, &ProviderCaches::dpi},
    {u"os", Os},
    {u"os_vrsn", OsVersion, &ProviderCaches::osVersion},
    {u"pt", Pt},
    {u"resolution", Resolution, &ProviderCaches::resolution},
    {u"wifi_mac", WifiMac, &ProviderCaches::wifiMac},
    {u"wifi_ssid", WifiSsid, &ProviderCaches::wifiSsid},
    {u"zr_mac", ZrMac},
    {u"zr_os_bit", OsBitness, &ProviderCaches::osBitness},
    {u"zr_os_type", OsType, &ProviderCaches::osType},
    {u"zr_sdkversion", SdkVersionValue, &ProviderCaches::sdkVersion},
}};

// A kept value's UTF-8 form is made once, from the cache the value was
// kept in; until then the row asks and converts at every event. "ctime" is
// written as UTF-8 to begin with.
template <size_t I>
void WriteRowUtf8(std::string& out) {
  constexpr Row row = kRows[I];
  if constexpr (row.kept != nullptr) {
    ProviderCaches& caches = Caches();
    std::string& utf8 = caches.keptUtf8[I];
    if (utf8.empty()) {
      const std::u16string value = row.value();
      if ((caches.*row.kept).empty()) {
        platform::Utf16ToUtf8(value, out);
        return;
      }
      platform::Utf16ToUtf8(caches.*row.kept, utf8);
    }
    out.assign(utf8);
  } else if constexpr (row.value == NowMsString) {
    NowMsUtf8(out);
  } else {
    platform::Utf16ToUtf8(row.value(), out);
  }
}

template <size_t I>
HRESULT ProvideRow(BSTR* name, BSTR* value) {
  return Provide(name, value, kRows[I].key, kRows[I].value);
}

template <size_t... I>
void AddWriters(std::map<std::u16string, void (*)(std::string&), platform::CollateLess>& ordered,
                std::index_sequence<I...>) {
  (ordered.emplace(kRows[I].key, WriteRowUtf8<I>), ...);
}

template <size_t... I>
SystemParamTable MakeTable(std::index_sequence<I...>) {
  return SystemParamTable{{kRows[I].key, ProvideRow<I>}...};
}

}  // namespace
}  // namespace env

const SystemParamTable& systemParamTable() {
  static const SystemParamTable table = env::MakeTable(std::make_index_sequence<env::kRows.size()>());
  return table;
}

const std::vector<SystemValueRow>& systemValueRows() {
  static const std::vector<SystemValueRow> rows = [] {
    std::map<std::u16string, void (*)(std::string&), platform::CollateLess> ordered;
    env::AddWriters(ordered, std::make_index_sequence<env::kRows.size()>());
    std::vector<SystemValueRow> list;
    for (const auto& [key, write] : ordered) list.push_back(SystemValueRow{platform::Utf16ToUtf8(key), write});
    return list;
  }();
  return rows;
}
