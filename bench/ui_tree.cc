// Layout of the tile window: sections side by side, pages stacked in a
// section, four rows in a page, tiles side by side in a row,
// four parts in a tile. Siblings never contain each other, so no cover
// test hides anything.
#include "ui_tree.h"

#include <string>

#include "tallyhawk/tallyhawk.h"

namespace bench {
namespace {

// One page, 4 rows, 39 tiles and 39 * 4 parts make 200. AddPage adds this constant instead of
// counting, so a change to the rows, tiles or parts must change it too.
constexpr size_t kObjectsPerPage = 200;
constexpr size_t kPagesPerSection = 10;
constexpr size_t kRowsPerPage = 4;
constexpr size_t kTilesPerPage = 39;
constexpr LONG kTile = 100;
constexpr LONG kPageWidth = 10 * kTile;
constexpr LONG kPageHeight = static_cast<LONG>(kRowsPerPage) * kTile;

// Right and bottom are left + width and top + height, so neighbours share an edge coordinate:
// tiles at 0 and 100 meet at 100.
RECT Rect(LONG left, LONG top, LONG width, LONG height) {
  return RECT{left, top, left + width, top + height};
}

// Row and column assume ten tiles to a row, as AddPage lays them out: tile 25 gives row=2 and
// col=5.
std::string TileParams(const std::string& pageId, size_t tile) {
  const std::string n = std::to_string(tile);
  return "pgid=" + pageId + "&pos=" + n + "&item_id=vid_20240611_" + n +
         "&title=热门推荐·夏日剧场&source=feed_algorithm&cid=mzc00200" + n +
         "&row=" + std::to_string(tile / 10) + "&col=" + std::to_string(tile % 10);
}

}  // namespace

// all_ keeps the child's address while the parent holds the child, so elements must not move once
// added.
template <typename Element>
Element& TileWindow<Element>::Add(Element& parent, std::string name, RECT rect) {
  Element& child = parent.AddChild(std::move(name), rect);
  all_.push_back(&child);
  return child;
}

template <typename Element>
void TileWindow<Element>::AddTileParts(Element& tile, LONG left, LONG top) {
  // Quarters of the tile: at (300, 100) the badge covers 350 to 400 across and 150 to 200 down.
  const LONG half = kTile / 2;
  Add(tile, "poster_image", Rect(left, top, half, half));
  Add(tile, "title_text", Rect(left + half, top, half, half));
  Add(tile, "subtitle_text", Rect(left, top + half, half, half));
  Add(tile, "badge", Rect(left + half, top + half, half, half));
}

template <typename Element>
TileWindow<Element>::TileWindow(size_t objects) {
  // Rounds down to whole pages but builds at least one: 2500 objects give 12 pages, 50 give 1.
  const size_t pages = objects / kObjectsPerPage > 0 ? objects / kObjectsPerPage : 1;
  // Rounds up, so 12 pages need 2 sections, the second holding two pages.
  const size_t sections = (pages + kPagesPerSection - 1) / kPagesPerSection;
  window_ = Element::Make("MainFrameWindow");
  window_->WithRect(Rect(0, 0, static_cast<LONG>(sections) * kPageWidth,
                         static_cast<LONG>(kPagesPerSection) * kPageHeight));
  all_.push_back(window_.get());
  for (size_t s = 0; s < sections; ++s) {
    Element& section =
        Add(*window_, "section_" + std::to_string(s),
            Rect(static_cast<LONG>(s) * kPageWidth, 0, kPageWidth,
                 static_cast<LONG>(kPagesPerSection) * kPageHeight));
    ++objects_;
    // AddPage advances pages_, which ends the loop and numbers pages across sections, while slot
    // restarts at the top of each section.
    for (size_t slot = 0; slot < kPagesPerSection && pages_ < pages; ++slot)
      AddPage(section, pages_, slot);
  }
}

template <typename Element>
TileWindow<Element>::~TileWindow() {
  // Runs before window_ is destroyed, so RemoveWindow still gets a live window.
  Unregister();
}

template <typename Element>
void TileWindow<Element>::Register() {
  // The flag makes a repeated call do nothing, so the window is added once per registration.
  if (registered_) return;
  Ko_GetReportWindowMgr()->AddWindow(window_.get());
  registered_ = true;
}

template <typename Element>
void TileWindow<Element>::Unregister() {
  if (!registered_) return;
  Ko_GetReportWindowMgr()->RemoveWindow(window_.get());
  registered_ = false;
}

template <typename Element>
void TileWindow<Element>::AddPage(Element& section, size_t index, size_t slot) {
  const RECT area = section.Rect();
  const LONG left = area.left;
  const LONG top = static_cast<LONG>(slot) * kPageHeight;
  const std::string pageId = "page_channel_list_" + std::to_string(index);
  Element& page = Add(section, pageId, Rect(left, top, kPageWidth, kPageHeight));
  page.WithPageId(pageId).WithUniqueId("uid_" + pageId).WithParams("is_h5_page=0&from=home");
  size_t tile = 0;
  for (size_t r = 0; r < kRowsPerPage; ++r) {
    const LONG rowTop = top + static_cast<LONG>(r) * kTile;
    Element& row = Add(page, "row_" + std::to_string(r), Rect(left, rowTop, kPageWidth, kTile));
    // The tile count runs on across rows, so the last row stops at nine tiles.
    for (size_t c = 0; c < 10 && tile < kTilesPerPage; ++c, ++tile) {
      const LONG tileLeft = left + static_cast<LONG>(c) * kTile;
      const std::string elementId = "poster_" + std::to_string(index) + "_" + std::to_string(tile);
      Element& element = Add(row, elementId, Rect(tileLeft, rowTop, kTile, kTile));
      element.WithElementId(elementId)
          .WithUniqueId("uid_" + elementId)
          .WithParams(TileParams(pageId, tile));
      AddTileParts(element, tileLeft, rowTop);
      ++elements_;
    }
  }
  objects_ += kObjectsPerPage;
  ++pages_;
}

// The member definitions are in this .cc, so another element type needs its own instantiation here
// to link.
template class TileWindow<fakehost::PlainElement>;
template class TileWindow<fakehost::FakeElement>;

}  // namespace bench
