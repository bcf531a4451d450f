// What a scan costs a Qt host on its GUI thread: the real module through
// its public API, the adapter over real widgets (Qt's offscreen platform),
// next to the least work that finds the same visible tiles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMoveEvent>
#include <QScrollArea>
#include <QStringListModel>
#include <memory>

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace {

namespace th = tallyhawk::qt;

QApplication& App() {
  static int argc = 1;
  static char name[] = "tallyhawk_qt_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The application with the adapter attached (from the first call on).
QApplication& Attached() {
  static const bool attached = [] {
    th::Options options;
    options.tickIntervalMs = 0;
    return th::attach(&App(), options);
  }();
  (void)attached;
  return App();
}

void Settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// A home page: a scroll area over `tiles` poster tiles in rows of six, each
// tile a frame with a title and a subtitle label, in an 1280x800 window.
std::unique_ptr<QWidget> HomeWindow(int tiles) {
  auto window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("main"));
  auto* layout = new QGridLayout(window.get());
  auto* area = new QScrollArea;
  th::setPageId(area, QStringLiteral("home"));
  layout->addWidget(area);
  auto* grid = new QWidget;
  auto* gridLayout = new QGridLayout(grid);
  for (int i = 0; i < tiles; ++i) {
    auto* tile = new QFrame(grid);
    tile->setFixedSize(190, 150);
    th::setElementId(tile, QStringLiteral("tile"));
    th::setUniqueId(tile, QStringLiteral("v%1").arg(i));
    new QLabel(QStringLiteral("Video %1").arg(i), tile);
    (new QLabel(QStringLiteral("2024 · 1h 42m"), tile))->move(0, 120);
    gridLayout->addWidget(tile, i / 6, i % 6);
  }
  area->setWidget(grid);
  window->resize(1280, 800);
  window->show();
  Settle();
  return window;
}

// What the application event filter costs every event of the program: an
// event of a kind the adapter ignores, sent to a widget of a tracked
// window, with the adapter attached and, as the floor, before it is.
void SendIgnoredEvents(benchmark::State& state) {
  auto window = HomeWindow(120);
  QWidget* tile = window->findChild<QFrame*>();
  QEvent event(QEvent::User);
  for (auto _ : state) QCoreApplication::sendEvent(tile, &event);
  window.reset();
  Settle();
}

// Registered first, so it runs before anything attaches the adapter.
void BM_QtIgnoredEventFloor(benchmark::State& state) {
  App();
  SendIgnoredEvents(state);
}
BENCHMARK(BM_QtIgnoredEventFloor);

void BM_QtIgnoredEvent(benchmark::State& state) {
  Attached();
  SendIgnoredEvents(state);
}
BENCHMARK(BM_QtIgnoredEvent);



void BM_QtRescanSteady(benchmark::State& state) {
  Attached();
  auto window = HomeWindow(static_cast<int>(state.range(0)));
  ITallyhawk* reporter = Ko_GetTallyhawk();
  reporter->RescanNow();  // the first scan reports; later ones find nothing new
  reporter->WaitForDelivery(5000);
  for (auto _ : state) reporter->RescanNow();
  state.counters["widgets"] = static_cast<double>(window->findChildren<QWidget*>().size() + 1);
  window.reset();
  Settle();
}
BENCHMARK(BM_QtRescanSteady)->Arg(120)->Arg(1200)->Arg(6000)->Unit(benchmark::kMicrosecond);

// The floor: one walk over the same widgets, carrying each widget's offset
// in the window and the clip of its ancestors, reading the element id of
// each visible widget once. Every widget must be visited to know whether it
// is visible, nothing is allocated per widget beyond the result, and no
// earlier scan is compared, so nothing less finds the same set.
int VisibleTiles(const QWidget* widget, QPoint offset, QRect clip) {
  int found = 0;
  for (const QObject* object : widget->children()) {
    if (!object->isWidgetType()) continue;
    const auto* child = static_cast<const QWidget*>(object);
    if (child->isWindow() || child->isHidden()) continue;
    const QRect rect(offset + child->pos(), child->size());
    const QRect inside = rect & clip;
    if (inside.isEmpty()) continue;
    if (!child->property(th::kElementIdProperty).toString().isEmpty()) ++found;
    found += VisibleTiles(child, rect.topLeft(), inside);
  }
  return found;
}

void BM_QtVisibleFloor(benchmark::State& state) {
  App();
  auto window = HomeWindow(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    found = VisibleTiles(window.get(), QPoint(0, 0), window->rect());
    benchmark::DoNotOptimize(found);
  }
  state.counters["visible_tiles"] = found;
  window.reset();
  Settle();
}
BENCHMARK(BM_QtVisibleFloor)->Arg(120)->Arg(1200)->Arg(6000)->Unit(benchmark::kMicrosecond);

// A list of `rows` rows: a scan costs the rows in view, not the model.
void BM_QtListRescanSteady(benchmark::State& state) {
  Attached();
  QStringList names;
  for (int i = 0; i < state.range(0); ++i) names << QStringLiteral("row %1").arg(i);
  QStringListModel model(names);
  auto window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("main"));
  auto* layout = new QGridLayout(window.get());
  auto* list = new QListView;
  th::setPageId(list, QStringLiteral("feed"));
  list->setUniformItemSizes(true);
  list->setModel(&model);
  layout->addWidget(list);
  window->resize(400, 800);
  window->show();
  Settle();
  ITallyhawk* reporter = Ko_GetTallyhawk();
  reporter->RescanNow();
  reporter->WaitForDelivery(5000);
  for (auto _ : state) reporter->RescanNow();
  window.reset();
  Settle();
}
BENCHMARK(BM_QtListRescanSteady)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A move of a widget in a tracked window: the filter forwards it as a
// change, and the reporter arms its rescan (once; later ones find it armed).
void BM_QtChangeEvent(benchmark::State& state) {
  Attached();
  auto window = HomeWindow(120);
  QWidget* tile = window->findChild<QFrame*>();
  QMoveEvent event(QPoint(1, 1), QPoint(0, 0));
  for (auto _ : state) QCoreApplication::sendEvent(tile, &event);
  window.reset();
  Settle();
}
BENCHMARK(BM_QtChangeEvent);

}  // namespace
