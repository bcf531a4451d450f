// The host-information binding tables bind each report key to its getter.
#include "env/host_info_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fakehost/fake_providers.h"

namespace {

// Calls each getter of a binding table on a fake host that records the getter reached, and builds
// a map from report key to getter name. The tests compare that whole map with a written-out one,
// so a missing, extra or wrongly bound key fails.
std::map<std::u16string, std::string> Bound(const ParamBindings& table) {
  // The host records which getter a call reached.
  fakehost::FakeHostInfo host;
  std::map<std::u16string, std::string> bound;
  for (const auto& [key, getter] : table) {
    (host.*getter)(nullptr, nullptr);
    bound[key] = std::string(host.LastCalled().value_or("<none>"));
  }
  return bound;
}

TEST(HostInfoBindings, LaunchKeysBindTheirGetters) {
  const std::map<std::u16string, std::string> expected = {
      {u"v_channel_id", "GetChannelId"}, {u"call_type", "GetCallType"},
      {u"call_from", "GetCallFrom"},     {u"call_extra", "GetCallExtra"},
      {u"zr_coldstart", "GetColdStart"}, {u"pyxid", "GetPyxId"},
      {u"zr_guid", "GetGuid"},           {u"dev_brand", "GetDevBrand"},
      {u"dev_model", "GetDevModel"}};
  EXPECT_EQ(Bound(launchParamBindings()), expected);
}

TEST(HostInfoBindings, AccountKeysBindTheirGetters) {
  const std::map<std::u16string, std::string> expected = {
      {u"zr_kp", "GetKp"},           {u"zr_kpopenid", "GetKpOpenId"},
      {u"zr_hbopenid", "GetHbOpenId"}, {u"zr_mainlogin", "GetMainLogin"},
      {u"vuserid", "GetVUserId"},    {u"is_vip", "GetIsVip"}};
  EXPECT_EQ(Bound(accountParamBindings()), expected);
}

}  // namespace
