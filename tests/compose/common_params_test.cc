// Steps 1 to 4 of composition: global parameters, the system table walk,
// host callbacks and state strings, and which source wins on a shared key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "compose/event_composer.h"
#include "fakehost/fake_providers.h"
#include "platform/bstr.h"

namespace {

using fakehost::FakeHostInfo;

TEST(CustomParams, ConvertsNamesAndValues) {
  EventComposer event;
  // The UTF-16 unit U+4E2D has to come out as the three UTF-8 bytes e4 b8 ad. An empty value and
  // an empty name are both kept, so the map holds three entries.
  event.AddCustomParams({{u"a", u"1"}, {u"\u4e2d", u""}, {u"", u"v"}});
  EXPECT_EQ(event.eventParams, (ParamMap{{"", "v"}, {"a", "1"}, {"\xe4\xb8\xad", ""}}));
}

// Substitute providers for the system table walk.
namespace providers {
// Shared by the providers below. Fill only ever lowers it, so a test sets it to true before its
// walk and reads it afterwards.
bool sawPresetOutParams = true;
HRESULT Fill(BSTR* name, BSTR* value, const char16_t* n, const char16_t* v) {
  // Has to be tested before the writes below, after which the slots hold this row's own strings. A
  // string left over from the previous row would be found here and then overwritten.
  if (*name || *value) sawPresetOutParams = false;
  *name = n ? SysAllocString(platform::OleChars(n)) : nullptr;
  *value = v ? SysAllocString(platform::OleChars(v)) : nullptr;
  // Success is returned even when a part is null, so the rows of NoName and NoValue can only be
  // skipped for the null part, not for a failure code.
  return S_OK;
}
HRESULT Os(BSTR* name, BSTR* value) { return Fill(name, value, u"os", u"linux"); }
HRESULT Empty(BSTR* name, BSTR* value) { return Fill(name, value, u"empty", u""); }
HRESULT NoName(BSTR* name, BSTR* value) { return Fill(name, value, nullptr, u"lost"); }
HRESULT NoValue(BSTR* name, BSTR* value) { return Fill(name, value, u"novalue", nullptr); }
// Gives the same name as Os with another value, so the final value of `os` shows which of the two
// rows was written last.
HRESULT OsAgain(BSTR* name, BSTR* value) { return Fill(name, value, u"os", u"later"); }
}  // namespace providers

TEST(SystemParams, WalksTheTableInKeyOrderSkippingIncompleteRows) {
  // Row a writes os=linux and row f overwrites it with os=later. Rows c and d lack a name or a
  // value, and row e has no function to call, so none of the three leaves an entry.
  const SystemParamTable table = {{u"a", providers::Os},     {u"b", providers::Empty},
                                  {u"c", providers::NoName}, {u"d", providers::NoValue},
                                  {u"e", nullptr},           {u"f", providers::OsAgain}};
  EventComposer event;
  providers::sawPresetOutParams = true;
  event.AddSystemParams(table);
  EXPECT_TRUE(providers::sawPresetOutParams);
  // An empty value counts as present: `empty` stays in the map, while `novalue`, whose value was
  // null, does not.
  EXPECT_EQ(event.eventParams, (ParamMap{{"empty", ""}, {"os", "later"}}));
}

// The event starts without a callback owner, and a test that wants calls points it at the host.
// Members are destroyed in reverse order, so the event goes before the host it may point to.
class CallbackParams : public testing::Test {
 protected:
  FakeHostInfo host;
  EventComposer event;
};

TEST_F(CallbackParams, NoOwnerInvokesNothing) {
  // A complete pair is prepared, so the empty result can only come from the owner that was never
  // set.
  host.Set(&IHostInfo::GetKp, std::string("x"), std::string("1"));
  event.AddCallbackParams({{u"a", &IHostInfo::GetKp}});
  EXPECT_EQ(host.TotalCalls(), 0);
  EXPECT_TRUE(event.eventParams.empty());
}

TEST_F(CallbackParams, WritesOnlyPairsWithBothPartsPresent) {
  event.paramCallbackOwner = &host;
  // An empty string stands for a part that is present and nullopt for one that is absent, so of
  // these four pairs only the first and the last are complete.
  host.Set(&IHostInfo::GetKp, std::string("x"), std::string(""));
  host.Set(&IHostInfo::GetKpOpenId, std::string("novalue"), std::nullopt);
  host.Set(&IHostInfo::GetHbOpenId, std::nullopt, std::string("noname"));
  host.Set(&IHostInfo::GetMainLogin, std::string("z"), std::string("\xe4\xb8\xad"));
  event.AddCallbackParams({{u"k0", &IHostInfo::GetKp},
                           {u"k1", &IHostInfo::GetKpOpenId},
                           {u"k2", &IHostInfo::GetHbOpenId},
                           {u"k3", &IHostInfo::GetMainLogin},
                           {u"k4", nullptr}});
  // The two callbacks with incomplete pairs are still invoked, as their result is known only
  // afterwards. The null entry k4 adds no call, which leaves four.
  EXPECT_EQ(host.TotalCalls(), 4);
  EXPECT_TRUE(host.OutParamsArrivedAbsent());
  EXPECT_EQ(event.eventParams, (ParamMap{{"x", ""}, {"z", "\xe4\xb8\xad"}}));
}

TEST_F(CallbackParams, ReturnedNameNotRegistrationKeyIsWritten) {
  event.paramCallbackOwner = &host;
  host.Set(&IHostInfo::GetVUserId, std::string("vuid"), std::string("42"));
  // The key `registered` only places the callback in the table; the parameter takes the name the
  // callback hands back, here `vuid`.
  event.AddCallbackParams({{u"registered", &IHostInfo::GetVUserId}});
  EXPECT_EQ(event.eventParams, (ParamMap{{"vuid", "42"}}));
}

TEST(StateParams, SevenKeysAlwaysPresentAbsentAsEmpty) {
  EventComposer event;
  // All seven keys are written even from a default record, so this step also blanks a value that
  // an earlier step put under one of them.
  event.AddStateParams(StateStrings{});
  EXPECT_EQ(event.eventParams,
            (ParamMap{{"cold_us_stmp", ""}, {"tab_experiment_id", ""}, {"zr_business_id", ""},
                      {"zr_experiment_name", ""}, {"zr_us_stmp", ""}, {"zr_user_id", ""}, {"zr_usid", ""}}));
}

TEST(StateParams, EachStringGoesToItsKey) {
  EventComposer event;
  // The initializer is positional and each text is different, so two swapped fields, such as the
  // cold and warm stamps, would show up under the wrong keys.
  event.AddStateParams(StateStrings{u"uid", u"exp", u"biz", u"names", u"cold", u"warm", u"sid"});
  EXPECT_EQ(event.eventParams,
            (ParamMap{{"cold_us_stmp", "cold"}, {"tab_experiment_id", "exp"}, {"zr_business_id", "biz"},
                      {"zr_experiment_name", "names"}, {"zr_us_stmp", "warm"}, {"zr_user_id", "uid"},
                      {"zr_usid", "sid"}}));
}

// Runs steps 1 to 4 in the worker's order.
class Precedence : public testing::Test {
 protected:
  // Each step overwrites what earlier ones wrote under the same key, so the call order is the
  // precedence. The owner is set first because the callback step invokes nothing without it. Only
  // the user id is filled in, so the other six state keys are written empty.
  void Compose(const CustomParams& custom, const SystemParamTable& table, const ParamCallbacks& callbacks) {
    event.paramCallbackOwner = &host;
    event.AddCustomParams(custom);
    event.AddSystemParams(table);
    event.AddCallbackParams(callbacks);
    StateStrings state;
    state.userId = u"the-user";
    event.AddStateParams(state);
  }

  FakeHostInfo host;
  EventComposer event;
};

TEST_F(Precedence, StateStringsBeatACallbackOfTheSameName) {
  host.Set(&IHostInfo::GetKp, std::string("zr_user_id"), std::string("from-callback"));
  Compose({}, {}, {{u"a", &IHostInfo::GetKp}});
  EXPECT_EQ(event.eventParams["zr_user_id"], "the-user");
}

TEST_F(Precedence, CallbackBeatsSystemValueBeatsGlobalParameter) {
  host.Set(&IHostInfo::GetKp, std::string("y"), std::string("from-callback"));
  // Four global parameters meet one later source each, or none: `y` is replaced by the callback,
  // `os` by the system row, `zr_usid` by the empty state string, and `kept` survives because
  // nothing else writes it.
  Compose({{u"y", u"global"}, {u"os", u"global"}, {u"zr_usid", u"global"}, {u"kept", u"global"}},
          {{u"a", providers::Os}}, {{u"a", &IHostInfo::GetKp}});
  EXPECT_EQ(event.eventParams["y"], "from-callback");
  EXPECT_EQ(event.eventParams["os"], "linux");
  EXPECT_EQ(event.eventParams["zr_usid"], "");
  EXPECT_EQ(event.eventParams["kept"], "global");
}

}  // namespace
