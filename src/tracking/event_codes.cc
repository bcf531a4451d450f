/*
 * Maps an event code to the name it is posted under, through a table built on the first call;
 * names are returned by reference to static storage, so a lookup copies no string.
 */
#include "tracking/event_codes.h"

#include <map>

const std::optional<std::u16string>& EventCodeName(int code) {
  static const std::map<int, std::optional<std::u16string>> table = {
      {kOriginVisit, u"zr_origin_vst"},
      {kVisit, u"zr_vst"},
      {kActivation, u"zr_act"},
      {kAppIn, u"zr_appin"},
      {kAppOut, u"zr_appout"},
      {kPageIn, u"zr_pgin"},
      {kPageOut, u"zr_pgout"},
      {kExposure, u"zr_imp"},
      {kExposureEnd, u"zr_imp_end"},
      {kClick, u"zr_clck"},
      {kVideoStart, u"zr_video_start"},
      {kVideoEnd, u"zr_video_end"},
      {kTrayActive, u"orbly_customize_tray_active"},
      {kServiceActive, u"orbly_customize_service_active"},
  };
  // Holds an empty string rather than no value, so callers can read the result for unknown codes
  // too.
  static const std::optional<std::u16string> empty(std::in_place);
  const auto found = table.find(code);
  return found == table.end() ? empty : found->second;
}
