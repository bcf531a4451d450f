// The example client's window: three pages in a stack, each marked with a
// page id, their widgets and list items marked with element ids.
#ifndef TALLYHAWK_EXAMPLE_VIDEO_CLIENT_H
#define TALLYHAWK_EXAMPLE_VIDEO_CLIENT_H

#include <QMainWindow>

class QLabel;
class QStackedWidget;

namespace video_client {

class ClientWindow : public QMainWindow {
 public:
  ClientWindow();

 private:
  QWidget* MakeHome();
  QWidget* MakeDetail();
  QWidget* MakePlayer();
  void OpenDetail(int video);

  QStackedWidget* pages_;
  QLabel* detailTitle_ = nullptr;
  QLabel* playerTitle_ = nullptr;
  int current_ = 0;
};

}  // namespace video_client

#endif
