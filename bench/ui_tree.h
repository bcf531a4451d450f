// A client window full of tile lists, built from substitute host objects:
// pages of 200 objects (one page, four rows, 39 poster tiles of five
// objects), at most ten pages to a section. One object in five is an
// element naming its page by "pgid"; every object is on screen and none is
// covered. Built of PlainElements (the cheap host) or FakeElements (the
// counting host of the tests, whose getters take a process-wide lock).
#ifndef TALLYHAWK_BENCH_UI_TREE_H
#define TALLYHAWK_BENCH_UI_TREE_H

#include <cstddef>
#include <string>
#include <vector>

#include "fakehost/com_ptr.h"
#include "fakehost/fake_element.h"
#include "fakehost/plain_element.h"

namespace bench {

template <typename Element>
class TileWindow {
 public:
  // A window of about `objects` objects (whole pages, at least one), not
  // yet registered with the process's report window manager.
  explicit TileWindow(size_t objects);
  // Unregisters the window if it is registered.
  ~TileWindow();
  TileWindow(const TileWindow&) = delete;
  TileWindow& operator=(const TileWindow&) = delete;

  // Adds the window to / removes it from the process's report window
  // manager, so that scans see it only while one benchmark runs.
  void Register();
  void Unregister();

  size_t objects() const { return objects_; }
  // Every object of the window, parents before children, in host order.
  const std::vector<Element*>& all() const { return all_; }
  size_t pages() const { return pages_; }
  size_t elements() const { return elements_; }

 private:
  void AddPage(Element& section, size_t index, size_t slot);
  Element& Add(Element& parent, std::string name, RECT rect);
  void AddTileParts(Element& tile, LONG left, LONG top);

  fakehost::ComPtr<Element> window_;
  std::vector<Element*> all_;
  size_t objects_ = 1;
  size_t pages_ = 0;
  size_t elements_ = 0;
  bool registered_ = false;
};

using PlainTileWindow = TileWindow<fakehost::PlainElement>;
using LockedTileWindow = TileWindow<fakehost::FakeElement>;

}  // namespace bench

#endif
