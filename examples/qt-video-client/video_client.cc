/*
 * Builds a window whose home, detail and player pages sit in one stack and are all made in the
 * constructor. A click on a home tile passes its video number to OpenDetail, which keeps it in
 * current_; the detail page's Play button reads it back for the player's title. Pages are switched
 * by stack index alone, so the order in which the constructor adds them must match the indexes
 * used in the handlers. The marks for the reporter are set while the widgets and items are made.
 */
#include "video_client.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <functional>

#include "tallyhawk/qt/tallyhawk_qt.h"

namespace video_client {
namespace {

namespace th = tallyhawk::qt;

constexpr int kVideos = 24;
constexpr int kColumns = 4;

// Pads to three digits, so video 7 gives "v007". Tiles and related items share it, so a video has
// the same unique id in both.
QString VideoId(int video) { return QStringLiteral("v%1").arg(video, 3, 10, QLatin1Char('0')); }

// A poster tile: reports "tile" with the video as unique id; clicking it
// opens the detail page, so it creates a page.
class Tile : public QLabel {
 public:
  Tile(int video, std::function<void(int)> open, QWidget* parent)
      : QLabel(QStringLiteral("Video %1").arg(video + 1), parent), video_(video), open_(std::move(open)) {
    setObjectName(QStringLiteral("tile_%1").arg(video));
    setFixedSize(180, 120);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    th::setElementId(this, QStringLiteral("tile"));
    th::setUniqueId(this, VideoId(video));
    th::setParams(this, QStringLiteral("vid=") + VideoId(video));
    th::setCreatesPage(this, true);
    th::setExposureEndPolicy(this, TALLYHAWK_EXPOSURE_END_REPORT);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The widget that took the press also gets the release, so a press dragged off the tile and
    // let go outside opens nothing.
    if (rect().contains(event->position().toPoint())) open_(video_);
  }

 private:
  int video_;
  std::function<void(int)> open_;
};

QPushButton* Button(const QString& text, const QString& elementId, QRect geometry, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(elementId);
  button->setGeometry(geometry);
  th::setElementId(button, elementId);
  return button;
}

}  // namespace

ClientWindow::ClientWindow() : pages_(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(QStringLiteral("Video client"));
  setCentralWidget(pages_);
  // The stack numbers the pages 0, 1 and 2 in this order and becomes their parent, so it deletes
  // them.
  pages_->addWidget(MakeHome());
  pages_->addWidget(MakeDetail());
  pages_->addWidget(MakePlayer());
  resize(800, 600);
}

QWidget* ClientWindow::MakeHome() {
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("home"));
  area->setFrameShape(QFrame::NoFrame);
  th::setPageId(area, QStringLiteral("home"));
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  for (int video = 0; video < kVideos; ++video) {
    // Fills row by row: video 5 lands in row 1, column 1. The 24 tiles make six rows, 790 pixels
    // high with spacing and margins, so a 600-pixel window has to scroll.
    layout->addWidget(new Tile(video, [this](int v) { OpenDetail(v); }, grid), video / kColumns,
                      video % kColumns);
  }
  // The area takes ownership of the grid and sizes it from its layout, which must be in place
  // before this call.
  area->setWidget(grid);
  return area;
}

QWidget* ClientWindow::MakeDetail() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("detail"));
  th::setPageId(page, QStringLiteral("detail"));
  detailTitle_ = new QLabel(page);
  detailTitle_->setGeometry(20, 80, 400, 30);
  QPushButton* play = Button(QStringLiteral("Play"), QStringLiteral("play"), {20, 20, 120, 40}, page);
  th::setCreatesPage(play, true);
  // playerTitle_ is still null when this is connected; MakePlayer sets it before the constructor
  // ends, so before a click can arrive.
  connect(play, &QPushButton::clicked, this, [this] {
    playerTitle_->setText(QStringLiteral("Playing video %1").arg(current_ + 1));
    pages_->setCurrentIndex(2);
  });
  QPushButton* back = Button(QStringLiteral("Back"), QStringLiteral("back"), {160, 20, 120, 40}, page);
  connect(back, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(0); });
  return page;
}

QWidget* ClientWindow::MakePlayer() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("player"));
  th::setPageId(page, QStringLiteral("player"));
  playerTitle_ = new QLabel(page);
  playerTitle_->setGeometry(20, 80, 400, 30);
  QPushButton* back = Button(QStringLiteral("Back"), QStringLiteral("player_back"), {20, 20, 120, 40}, page);
  connect(back, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(1); });
  // Related videos: items of a list view, reported through model roles.
  auto* related = new QStandardItemModel(page);
  for (int video = 0; video < kVideos; ++video) {
    auto* item = new QStandardItem(QStringLiteral("Related video %1").arg(video + 1));
    item->setData(QStringLiteral("related"), th::ElementIdRole);
    item->setData(VideoId(video), th::UniqueIdRole);
    item->setData(QStringLiteral("vid=") + VideoId(video), th::ParamsRole);
    related->appendRow(item);
  }
  auto* list = new QListView(page);
  list->setObjectName(QStringLiteral("related"));
  // The view does not own its model; the page, as the model's parent, deletes it.
  list->setModel(related);
  list->setGeometry(20, 130, 300, 200);
  return page;
}

void ClientWindow::OpenDetail(int video) {
  current_ = video;
  detailTitle_->setText(QStringLiteral("Video %1").arg(video + 1));
  pages_->setCurrentIndex(1);
}

}  // namespace video_client
