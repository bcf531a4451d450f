// The 13 device and environment providers and the table that orders them.
// Kept values live in the subsystem's state; "ctime" is fresh per event and
// "os", "pt" and "zr_mac" are constants. The screen values keep only a
// found screen: without one they are asked again at the next event.
#include "env/system_params.h"

#include <cstdio>

#include "env/now_ms_string.h"
#include "env/settings_path.h"
#include "env/system_info.h"
#include "env/system_param_providers.h"

namespace env {

std::u16string DecimalText(long long value) {
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%lld", value);
  return std::u16string(text, text + length);
}

namespace {

ProviderCaches& Caches() { return State().providers; }

HRESULT AppVersion(BSTR* name, BSTR* value) {
  return Provide(name, value, u"app_vr", [] {
    return Kept(Caches().appVersion,
                [] { return GetFileVersionString(GetModulePath(ModuleKind::Executable)); });
  });
}

HRESULT CurrentTime(BSTR* name, BSTR* value) { return Provide(name, value, u"ctime", NowMsString); }

HRESULT Dpi(BSTR* name, BSTR* value) {
  return Provide(name, value, u"dpi", [] {
    return KeptUnless(Caches().dpi, u"0", [] { return DecimalText(GetDpiPercent()); });
  });
}

HRESULT Os(BSTR* name, BSTR* value) {
  return Provide(name, value, u"os", [] { return std::u16string(u"5"); });
}

HRESULT OsVersion(BSTR* name, BSTR* value) {
  return Provide(name, value, u"os_vrsn",
                 [] { return Kept(Caches().osVersion, GetOsVersionString); });
}

HRESULT Pt(BSTR* name, BSTR* value) {
  return Provide(name, value, u"pt", [] { return std::u16string(u"10"); });
}

HRESULT Resolution(BSTR* name, BSTR* value) {
  return Provide(name, value, u"resolution",
                 [] { return KeptUnless(Caches().resolution, kNoScreen, GetScreenResolution); });
}

HRESULT WifiMac(BSTR* name, BSTR* value) {
  return Provide(name, value, u"wifi_mac",
                 [] { return Kept(Caches().wifiMac, [] { return GetWifiInfo().second; }); });
}

HRESULT WifiSsid(BSTR* name, BSTR* value) {
  return Provide(name, value, u"wifi_ssid",
                 [] { return Kept(Caches().wifiSsid, [] { return GetWifiInfo().first; }); });
}

HRESULT ZrMac(BSTR* name, BSTR* value) {
  return Provide(name, value, u"zr_mac", [] { return std::u16string(); });
}

HRESULT OsBitness(BSTR* name, BSTR* value) {
  return Provide(name, value, u"zr_os_bit", [] {
    return Kept(Caches().osBitness, [] { return DecimalText(GetNativeBitness()); });
  });
}

HRESULT OsType(BSTR* name, BSTR* value) {
  return Provide(name, value, u"zr_os_type", [] {
    return Kept(Caches().osType, [] { return DecimalText(GetOsCode()); });
  });
}

}  // namespace
}  // namespace env

const SystemParamTable& systemParamTable() {
  static const SystemParamTable table = {
      {u"app_vr", env::AppVersion},      {u"ctime", env::CurrentTime},
      {u"dpi", env::Dpi},                {u"os", env::Os},
      {u"os_vrsn", env::OsVersion},      {u"pt", env::Pt},
      {u"resolution", env::Resolution},  {u"wifi_mac", env::WifiMac},
      {u"wifi_ssid", env::WifiSsid},     {u"zr_mac", env::ZrMac},
      {u"zr_os_bit", env::OsBitness},    {u"zr_os_type", env::OsType},
      {u"zr_sdkversion", env::ProvideSdkVersion}};
  return table;
}
