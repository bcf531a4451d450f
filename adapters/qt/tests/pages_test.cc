// Switching the page of a QStackedWidget or a QTabWidget: the old page goes
// out with its stay time and the new one comes in with the next page step,
// its tiles attached to it.
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt_host_fixture.h"
#include "tiles.h"

namespace tallyhawk::qt::testing {
namespace {

// Builds a page container with two pages in `parent`; returns a function
// that switches to the second page.
using Builder = std::function<std::function<void()>(QWidget* parent, QWidget* first, QWidget* second)>;

struct Container {
  const char* name;
  Builder build;
};

void PrintTo(const Container& container, std::ostream* out) { *out << container.name; }

std::function<void()> Stacked(QWidget* parent, QWidget* first, QWidget* second) {
  auto* stack = new QStackedWidget(parent);
  parent->layout()->addWidget(stack);
  stack->addWidget(first);
  stack->addWidget(second);
  return [stack] { stack->setCurrentIndex(1); };
}

std::function<void()> Tabs(QWidget* parent, QWidget* first, QWidget* second) {
  auto* tabs = new QTabWidget(parent);
  parent->layout()->addWidget(tabs);
  tabs->addTab(first, QStringLiteral("Home"));
  tabs->addTab(second, QStringLiteral("Detail"));
  return [tabs] { tabs->setCurrentIndex(1); };
}

class PageSwitchTest : public QtHostTest, public ::testing::WithParamInterface<Container> {
 protected:
  static QWidget* TiledPage(const QString& pageId) {
    QWidget* page = MakePage(nullptr, pageId);
    MakeTile(page, pageId + QStringLiteral("-tile"), {10, 10, 50, 50});
    return page;
  }
  QWidget window;
};

TEST_P(PageSwitchTest, GivesPageOutThenPageInWithTheNextStep) {
  window.setObjectName(QStringLiteral("main"));
  window.resize(400, 300);
  new QVBoxLayout(&window);
  const auto showSecond = GetParam().build(&window, TiledPage(QStringLiteral("home")),
                                           TiledPage(QStringLiteral("detail")));
  Attach();
  window.show();
  const std::vector<Event> first = Scan();
  EXPECT_EQ(Recorder::Ids(first, "zr_pgin", "zr_pgid"), (Ids{"home"}));
  EXPECT_EQ(Recorder::Ids(first, "zr_pgin", "zr_pgstp"), (Ids{"1"}));
  EXPECT_EQ(Recorder::Ids(first, "zr_imp"), (Ids{"home-tile"}));

  Advance(2500);
  showSecond();
  const std::vector<Event> second = Scan();
  EXPECT_EQ(Recorder::Ids(second, "zr_pgout", "zr_pgid"), (Ids{"home"}));
  EXPECT_EQ(Recorder::Ids(second, "zr_pgout", "zr_lvtm"), (Ids{"2500"}));
  EXPECT_EQ(Recorder::Ids(second, "zr_pgin", "zr_pgid"), (Ids{"detail"}));
  EXPECT_EQ(Recorder::Ids(second, "zr_pgin", "zr_pgstp"), (Ids{"2"}));
  EXPECT_EQ(Recorder::Ids(second, "zr_imp"), (Ids{"detail-tile"}));
  EXPECT_EQ(Recorder::Ids(second, "zr_imp", "zr_pgid"), (Ids{"detail"}));
}

INSTANTIATE_TEST_SUITE_P(Containers, PageSwitchTest,
                         ::testing::Values(Container{"stacked", Stacked}, Container{"tabs", Tabs}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallyhawk::qt::testing
