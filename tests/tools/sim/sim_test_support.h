// Helpers shared by the simulator's unit tests: building a UI model from a
// few scenario lines.
#ifndef TALLYHAWK_TESTS_TOOLS_SIM_SIM_TEST_SUPPORT_H
#define TALLYHAWK_TESTS_TOOLS_SIM_SIM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/scenario.h"
#include "sim/ui_model.h"
#include "sim/visibility.h"

namespace simtest {

// Declares and changes objects as the lines say (host events are ignored);
// properties are set directly on the objects, without a reporter.
inline void BuildUi(const std::string& lines, sim::UiModel* model) {
  sim::ParseError error;
  const auto scenario = sim::ParseScenario(lines, "test.scn", &error);
  ASSERT_TRUE(scenario) << error.ToString();
  for (const auto& action : scenario->actions) {
    if (action.verb == "set") model->Set(action);
    else if (action.verb == "window" || action.verb == "page" || action.verb == "element" ||
             action.verb == "box")
      model->Declare(action);
  }
}

inline std::string ModelIdOf(const void* context, const IHostElement* element) {
  return static_cast<const sim::UiModel*>(context)->IdOf(element);
}

inline std::vector<sim::NodeView> Classify(const sim::UiModel& model) {
  return sim::ClassifyWindows(model.Windows(), &model, &ModelIdOf);
}

inline const sim::NodeView* FindView(const std::vector<sim::NodeView>& views,
                                     const std::string& id) {
  for (const auto& view : views)
    if (view.id == id) return &view;
  return nullptr;
}

}  // namespace simtest

#endif
