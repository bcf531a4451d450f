// The host-information binding tables bind each report key to its getter.
#include "env/host_info_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Answers every getter with the getter's own name, so a call shows which
// member function a table row is bound to.
class NamingHostInfo : public IHostInfo {
 public:
  std::string called;
#define NAMED_GETTER(getter) \
  HRESULT getter(BSTR*, BSTR*) override { \
    called = #getter;                     \
    return S_OK;                          \
  }
  NAMED_GETTER(GetKp)
  NAMED_GETTER(GetKpOpenId)
  NAMED_GETTER(GetHbOpenId)
  NAMED_GETTER(GetMainLogin)
  NAMED_GETTER(GetVUserId)
  NAMED_GETTER(GetChannelId)
  NAMED_GETTER(GetCallType)
  NAMED_GETTER(GetCallFrom)
  NAMED_GETTER(GetCallExtra)
  NAMED_GETTER(GetColdStart)
  NAMED_GETTER(GetPyxId)
  NAMED_GETTER(GetGuid)
  NAMED_GETTER(GetDevBrand)
  NAMED_GETTER(GetDevModel)
  NAMED_GETTER(GetIsVip)
#undef NAMED_GETTER
};

std::map<std::u16string, std::string> Bound(const ParamBindings& table) {
  NamingHostInfo host;
  std::map<std::u16string, std::string> bound;
  for (const auto& [key, getter] : table) {
    (host.*getter)(nullptr, nullptr);
    bound[key] = host.called;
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
