// The two binding tables, built on first use and kept for the process.
#include "env/host_info_bindings.h"

const ParamBindings& launchParamBindings() {
  // Initialisation of a function-local static is thread-safe, so first calls racing on two threads
  // still build one map. CollateLess orders the rows, not their order here, and of two keys it
  // holds equal only one would stay.
  static const ParamBindings bindings = {
      {u"v_channel_id", &IHostInfo::GetChannelId}, {u"call_type", &IHostInfo::GetCallType},
      {u"call_from", &IHostInfo::GetCallFrom},     {u"call_extra", &IHostInfo::GetCallExtra},
      {u"zr_coldstart", &IHostInfo::GetColdStart}, {u"pyxid", &IHostInfo::GetPyxId},
      {u"zr_guid", &IHostInfo::GetGuid},           {u"dev_brand", &IHostInfo::GetDevBrand},
      {u"dev_model", &IHostInfo::GetDevModel}};
  return bindings;
}

const ParamBindings& accountParamBindings() {
  // The rows hold pointers to members, so building the table calls no getter and needs no
  // IHostInfo object.
  static const ParamBindings bindings = {
      {u"zr_kp", &IHostInfo::GetKp},
      {u"zr_kpopenid", &IHostInfo::GetKpOpenId},
      {u"zr_hbopenid", &IHostInfo::GetHbOpenId},
      {u"zr_mainlogin", &IHostInfo::GetMainLogin},
      {u"vuserid", &IHostInfo::GetVUserId},
      {u"is_vip", &IHostInfo::GetIsVip}};
  return bindings;
}
