// SVG output of a classified scan.
#include "sim/svg_render.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/text.h"
#include "sim/output.h"
#include "sim/scan_marks.h"
#include "sim/scene_layout.h"

namespace sim {
namespace {

// Turns a classified scan into one SVG text. RenderSvg first fixes the label texts, the paint
// order and the label places, then measures everything to size the canvas, and only then writes
// shapes. SVG paints in document order, so the order of the writes decides what lies on top:
// background, boxes, outlines, labels. The colour tables serve both the drawing and the legend,
// which keeps the two in step.
constexpr int64_t kMargin = 10;
constexpr int64_t kLegendRow = 18;
constexpr int64_t kTitleRow = 18;
constexpr int64_t kMinWidth = 420;

struct LegendEntry {
  const char* colour;
  const char* text;
};

// FillColour picks entries by position, so a row added or moved here needs its indices changed as
// well.
constexpr LegendEntry kLegend[] = {
    {"#2e7d32", "element collected (exposed)"}, {"#90caf9", "page collected"},
    {"#f5f5f5", "window or container collected"}, {"#ef6c00", "pruned: outside an ancestor"},
    {"#8e24aa", "pruned: covered by a later sibling (outlined on top)"},
    {"#bdbdbd", "hidden or invisible"}, {"#c62828", "off to the left (left < 0 and right < 0)"},
};

// Outlines of boxes that the scan's events belong to.
constexpr LegendEntry kMarks[] = {
    {"#00e676", "zr_imp"},
    {"#ff1744", "zr_imp_end"},
    {"#2979ff", "zr_pgin"},
    {"#ffab00", "zr_pgout"},
};

constexpr const char* kFont = "font-family=\"sans-serif\" fill=\"#000000\"";

// Text fit for XML: invalid UTF-8 becomes U+FFFD, control characters "?".
std::string Escape(const std::string& raw) {
  // The round trip through UTF-16 comes first, so the loop below sees only well-formed UTF-8.
  const std::string text = platform::Utf16ToUtf8(platform::Utf8ToUtf16(raw));
  std::string out;
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up are negative where char is signed and would turn into
    // "?".
    if (static_cast<unsigned char>(c) < 0x20) {
      out.push_back('?');
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The extent of every box and label, at least kMinWidth wide.
Box Measure(const std::vector<NodeView>& views, const std::vector<Box>& labels) {
  if (views.empty()) return {0, 0, kMinWidth, 100};
  // Starts inside out, so the first box sets all four sides.
  Box b{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
  auto extend = [&b](const Box& box) {
    // Looks at both edges for each side, because a window's rectangle may be inverted, with its
    // right edge less than its left.
    b.left = std::min({b.left, box.left, box.right});
    b.top = std::min({b.top, box.top, box.bottom});
    b.right = std::max({b.right, box.left, box.right});
    b.bottom = std::max({b.bottom, box.top, box.bottom});
  };
  for (const auto& view : views) extend(BoxOf(view.rect));
  for (const auto& label : labels) extend(label);
  b.right = std::max(b.right, b.left + kMinWidth);
  return b;
}

void Rect(std::ostringstream& out, const Box& box, const std::string& fill,
          const std::string& stroke, int width, bool dashed) {
  // An inverted rectangle gets width or height 0, since SVG does not allow negative sizes.
  out << "<rect x=\"" << box.left << "\" y=\"" << box.top << "\" width=\""
      << std::max<int64_t>(0, box.right - box.left) << "\" height=\""
      << std::max<int64_t>(0, box.bottom - box.top) << "\" fill=\"" << fill << "\" stroke=\""
      << stroke << "\" stroke-width=\"" << width << "\""
      << (dashed ? " stroke-dasharray=\"4 3\"" : "") << "/>\n";
}

void Text(std::ostringstream& out, int64_t x, int64_t baseline, int size, const std::string& text) {
  out << "<text x=\"" << x << "\" y=\"" << baseline << "\" " << kFont << " font-size=\"" << size
      << "\">" << Escape(text) << "</text>\n";
}

// Uses one kLegendRow per entry of both tables; RenderSvg reserves the height by the same count.
void DrawLegend(std::ostringstream& out, int64_t left, int64_t top) {
  int64_t y = top;
  for (const auto& entry : kLegend) {
    Rect(out, {left, y, left + 12, y + 12}, entry.colour, "#424242", 1, false);
    Text(out, left + 18, y + 10, 11, entry.text);
    y += kLegendRow;
  }
  for (const auto& entry : kMarks) {
    Rect(out, {left, y, left + 12, y + 12}, "#ffffff", entry.colour, 3, false);
    Text(out, left + 18, y + 10, 11, std::string("outline: this scan's ") + entry.text);
    y += kLegendRow;
  }
}

std::string Title(const ScanRecord& scan) {
  // A negative time marks a record that no scan filled.
  if (scan.atMs < 0) return "no scan ran";
  std::string windows;
  for (const auto& id : scan.windows) windows += (windows.empty() ? "" : ", ") + id;
  return "scan at " + FormatTime(scan.atMs) + " (host time), window" +
         (scan.windows.size() == 1 ? " " : "s ") + (windows.empty() ? "(none)" : windows);
}

}  // namespace

std::string FillColour(const NodeView& view) {
  switch (view.verdict) {
    case Verdict::kCollected:
      // An element id outranks a page id: a view that has both gets the element colour.
      return view.hasElementId ? kLegend[0].colour
             : view.hasPageId  ? kLegend[1].colour
                               : kLegend[2].colour;
    case Verdict::kOutside: return kLegend[3].colour;
    case Verdict::kCovered: return kLegend[4].colour;
    case Verdict::kHidden: return kLegend[5].colour;
    case Verdict::kOffLeft: return kLegend[6].colour;
  }
  // Reached only by a value outside the cases above; it gets the colour of a plain container.
  return kLegend[2].colour;
}

std::string MarkColour(const std::string& name) {
  for (const auto& entry : kMarks)
    if (name == entry.text) return entry.colour;
  // An event name without a row in kMarks is outlined in black.
  return "#000000";
}

// A collected view "ok" labelled "e1" with one impression reads "ok (e1) [zr_imp]". A verdict that
// is not the view's own is left out of the text, though the fill still shows it.
std::string LabelText(const NodeView& view, const std::vector<std::string>& marks) {
  std::string label = view.id;
  if (!view.label.empty()) label += " (" + view.label + ")";
  if (view.ownVerdict && view.verdict != Verdict::kCollected)
    label += std::string(": ") + VerdictName(view.verdict);
  for (const auto& mark : marks) label += " [" + mark + "]";
  return label;
}

std::string RenderSvg(const ScanRecord& scan) {
  const std::vector<NodeView>& views = scan.views;
  const ScanMarks marks = MarkScanEvents(scan);
  std::vector<std::string> texts;
  // Kept parallel to the views: texts, labels and marks all share the views' indices.
  for (size_t i = 0; i < views.size(); ++i) texts.push_back(LabelText(views[i], marks.perView[i]));
  // The same order serves placing and painting; with two different ones, a label could be put
  // where a later box hides it.
  const std::vector<size_t> order = PaintOrder(views);
  const std::vector<Box> labels = PlaceLabels(views, texts, order);

  const Box b = Measure(views, labels);
  // One row for the title and one for each event that could not be tied to a view.
  const int64_t titleRows = 1 + static_cast<int64_t>(marks.unplaced.size());
  const int64_t x = b.left - kMargin;
  const int64_t y = b.top - kMargin - titleRows * kTitleRow;
  const int64_t legendTop = b.bottom + 2 * kMargin;
  const int64_t legendRows = static_cast<int64_t>(std::size(kLegend) + std::size(kMarks));
  const int64_t width = b.right - b.left + 2 * kMargin;
  // For an empty scan without unplaced events the extent is 420 by 100, so y is -28, the legend
  // starts at 120 and its 11 rows take 198: the height is 120 + 198 + 10 + 28 = 356, the width
  // 440.
  const int64_t height = legendTop + legendRows * kLegendRow + kMargin - y;
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"" << x << " " << y << " " << width << " " << height << "\">\n";
  Rect(out, {x, y, x + width, y + height}, "#ffffff", "none", 0, false);
  // With y at -28 the baseline is -6, just above the topmost box at 0.
  Text(out, b.left, y + kMargin + 12, 13, Title(scan));
  for (size_t i = 0; i < marks.unplaced.size(); ++i)
    Text(out, b.left, y + kMargin + 12 + static_cast<int64_t>(i + 1) * kTitleRow, 11,
         marks.unplaced[i]);

  for (const size_t i : order)
    Rect(out, BoxOf(views[i].rect), FillColour(views[i]), "#424242", 1,
         views[i].verdict == Verdict::kHidden);
  // Above every box: where the covered objects lie, then the scan's marks.
  for (const size_t i : order)
    if (views[i].verdict == Verdict::kCovered && views[i].ownVerdict)
      Rect(out, BoxOf(views[i].rect), "none", FillColour(views[i]), 3, false);
  // Several marks on one view outline the same rectangle, so the last one covers the others; the
  // label still names them all.
  for (const size_t i : order)
    for (const auto& mark : marks.perView[i])
      Rect(out, BoxOf(views[i].rect), "none", MarkColour(mark), 3, false);
  // Written after all boxes and outlines so none of them paints over a label. The baseline sits 3
  // above the label box's bottom, leaving room for descenders.
  for (const size_t i : order)
    Text(out, labels[i].left + 1, labels[i].bottom - 3, 10, texts[i]);
  DrawLegend(out, b.left, legendTop);
  out << "</svg>\n";
  return out.str();
}

}  // namespace sim
