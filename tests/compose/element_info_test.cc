// Records are equal exactly when every field is: a change to any one field,
// texts that differ only in one code unit or in length included, makes two
// records unequal.
#include "compose/element_info.h"

#include <gtest/gtest.h>

#include "compose/element_view.h"
#include "compose/packed_element_info.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The changes in the equality test build on these values: one that clears a text or sets a number
// to 0 has an effect only because the field is set here, and `name[1]` needs at least two code
// units.
ElementInfo Filled() {
  ElementInfo info;
  info.elementId = u"poster_card_17";
  info.pageId = u"page_home";
  info.params = u"pgid=home&pos=1";
  info.name = u"\u70ed\u95e8";
  info.windowName = u"main";
  info.uniqueId = u"uid-1";
  info.videoContentId = u"clip7";
  info.startType = u"1";
  info.startReason = u"auto";
  info.contentType = u"vod";
  info.videoLength = u"2712";
  info.videoIndex = u"3";
  info.playDuration = u"120";
  info.endReason = u"done";
  info.appStayMs = 5;
  info.pageStayMs = 6;
  info.exposureStayMs = 7;
  info.pageStep = 3;
  info.paramMap = {{"pgid", "home"}};
  info.clickPolicy = 1;
  info.exposurePolicy = 2;
  info.exposureEndPolicy = 3;
  // Just a distinct non-null pointer value. There is no object at that address, so nothing may
  // call through it.
  info.hostElement = reinterpret_cast<IHostElement*>(0x1000);
  info.createsPage = 1;
  info.skipAsCreator = 1;
  return info;
}

TEST(ElementInfo, EveryFieldTakesPartInEquality) {
  using Change = std::function<void(ElementInfo&)>;
  // One change for each field set in Filled, in the same order. A new field needs a value there
  // and a change here, or this test says nothing about it.
  const std::vector<Change> changes = {
      [](ElementInfo& i) { i.elementId.back() = u'8'; },
      [](ElementInfo& i) { i.pageId += u'x'; },
      [](ElementInfo& i) { i.params.front() = u'P'; },
      [](ElementInfo& i) { i.name[1] = u'\u95e9'; },
      [](ElementInfo& i) { i.windowName.clear(); },
      [](ElementInfo& i) { i.uniqueId = u"uid-2"; },
      [](ElementInfo& i) { i.videoContentId = u"clip8"; },
      [](ElementInfo& i) { i.startType = u"2"; },
      [](ElementInfo& i) { i.startReason = u"user"; },
      [](ElementInfo& i) { i.contentType = u"live"; },
      [](ElementInfo& i) { i.videoLength = u"2713"; },
      [](ElementInfo& i) { i.videoIndex = u"4"; },
      [](ElementInfo& i) { i.playDuration = u"121"; },
      [](ElementInfo& i) { i.endReason = u"done "; },
      [](ElementInfo& i) { i.appStayMs = 0; },
      [](ElementInfo& i) { i.pageStayMs = 0; },
      [](ElementInfo& i) { i.exposureStayMs = 0; },
      [](ElementInfo& i) { i.pageStep = 0; },
      [](ElementInfo& i) { i.paramMap = {{"pgid", "away"}}; },
      [](ElementInfo& i) { i.clickPolicy = 0; },
      [](ElementInfo& i) { i.exposurePolicy = 0; },
      [](ElementInfo& i) { i.exposureEndPolicy = 0; },
      [](ElementInfo& i) { i.hostElement = nullptr; },
      [](ElementInfo& i) { i.createsPage = 0; },
      [](ElementInfo& i) { i.skipAsCreator = 0; },
  };
  const ElementInfo filled = Filled();
  // The two records are built separately, so their texts match in content and not merely by
  // sharing storage.
  EXPECT_EQ(filled, Filled());
  EXPECT_EQ(ElementInfo(), ElementInfo());
  for (size_t at = 0; at < changes.size(); ++at) {
    // A fresh copy for each change; if changes piled up, the first would make the records unequal
    // and hide a field left out of the comparison.
    ElementInfo changed = Filled();
    changes[at](changed);
    // Compared both ways round to catch a one-sided operator. The number printed is the position
    // in the list, so `change 3` is the one to the name.
    EXPECT_FALSE(changed == filled) << "change " << at;
    EXPECT_FALSE(filled == changed) << "change " << at;
  }
}

// A view shows every field of its record: copied back, and packed, it gives
// the record again (every field of Filled differs from the default).
TEST(ElementView, CarriesEveryFieldOfItsRecord) {
  // The filled record exposes a field that is dropped and comes back as its default; the default
  // record exposes an empty or zero field that comes back as something else.
  for (const ElementInfo& record : {Filled(), ElementInfo()}) {
    const ElementView view(record);
    EXPECT_EQ(ToElementInfo(view), record);
    EXPECT_EQ(PackedElementInfo(view).Unpack(), record);
  }
}

}  // namespace
