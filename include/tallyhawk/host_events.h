// The numbers a host passes to the reporter: the kinds of framework event
// it fires through IJWZRReportEvt::OnZRReport, and the values of the click,
// exposure and exposure-end policies it sets on its elements or as defaults.
// Any other kind is accepted and ignored; a policy of 0 or less means "use
// the reporter's default".
#ifndef TALLYHAWK_HOST_EVENTS_H
#define TALLYHAWK_HOST_EVENTS_H

#include "tallyhawk/com.h"

// The `kind` argument of OnZRReport. The object is the window or element
// the event is about (it is asked for IHostElement; null is allowed).
enum TallyhawkHostEventKind : LONG {
  TALLYHAWK_EVENT_WINDOW_SHOWN = 1,     // a window became visible: visits, app in
  TALLYHAWK_EVENT_WINDOW_HIDDEN = 2,    // a window was hidden: app out
  TALLYHAWK_EVENT_ELEMENT_CHANGED = 5,  // moved, resized, shown, hidden, restacked:
  TALLYHAWK_EVENT_ELEMENT_UPDATED = 6,  //   both arm a rescan when it has an element id
  TALLYHAWK_EVENT_ELEMENT_CLICKED = 7,  // a click: "zr_clck" and a rescan
  TALLYHAWK_EVENT_WINDOW_REGISTERED = 8,  // add the window to the report window manager
  TALLYHAWK_EVENT_WINDOW_CLOSED = 9,      // remove it from the manager and rescan
  TALLYHAWK_EVENT_TICK = 10,  // periodic: scans at once after more than 1500 ms of quiet
};

// Click policy (SetClickPolicy, SetDefaultClickPolicy; default 2).
enum TallyhawkClickPolicy : LONG {
  TALLYHAWK_CLICK_NEVER = 1,   // clicks on the element are not reported
  TALLYHAWK_CLICK_ALWAYS = 2,  // every click is reported (so is any value above 2)
};

// Exposure policy (SetExposurePolicy, SetDefaultExposurePolicy; default 2).
// Exposures are keyed by the element's identity and unique id.
enum TallyhawkExposurePolicy : LONG {
  TALLYHAWK_EXPOSURE_NEVER = 1,   // no "zr_imp"
  TALLYHAWK_EXPOSURE_ONCE = 2,    // one "zr_imp" per key for the life of the process
  TALLYHAWK_EXPOSURE_EVERY = 3,   // a "zr_imp" each time it comes into view (so is any value above 3)
};

// Exposure-end policy (SetExposureEndPolicy, SetDefaultExposureEndPolicy;
// default 1).
enum TallyhawkExposureEndPolicy : LONG {
  TALLYHAWK_EXPOSURE_END_NEVER = 1,   // no "zr_imp_end"
  TALLYHAWK_EXPOSURE_END_REPORT = 2,  // "zr_imp_end" with the time in view (so is any value above 2)
};

#endif
