// SVG output of a classified scan.
#include "sim/svg_render.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace sim {
namespace {

constexpr int kMargin = 10;
constexpr int kLegendRow = 18;

struct LegendEntry {
  const char* colour;
  const char* text;
};

constexpr LegendEntry kLegend[] = {
    {"#2e7d32", "element collected (exposed)"}, {"#90caf9", "page collected"},
    {"#f5f5f5", "window or container collected"}, {"#ef6c00", "pruned: outside an ancestor"},
    {"#8e24aa", "pruned: covered by a later sibling"}, {"#bdbdbd", "hidden or invisible"},
    {"#c62828", "off to the left (left < 0 and right < 0)"},
};

std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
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

struct Bounds {
  long left = 0, top = 0, right = 400, bottom = 100;
};

Bounds Measure(const std::vector<NodeView>& views) {
  if (views.empty()) return {};
  Bounds b{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (const auto& v : views) {
    b.left = std::min<long>(b.left, std::min(v.rect.left, v.rect.right));
    b.top = std::min<long>(b.top, std::min(v.rect.top, v.rect.bottom));
    b.right = std::max<long>(b.right, std::max(v.rect.left, v.rect.right));
    b.bottom = std::max<long>(b.bottom, std::max(v.rect.top, v.rect.bottom));
  }
  b.right = std::max(b.right, b.left + 400);
  return b;
}

void DrawNode(std::ostringstream& out, const NodeView& v) {
  const long width = std::max<long>(0, static_cast<long>(v.rect.right) - v.rect.left);
  const long height = std::max<long>(0, static_cast<long>(v.rect.bottom) - v.rect.top);
  out << "<rect x=\"" << v.rect.left << "\" y=\"" << v.rect.top << "\" width=\"" << width
      << "\" height=\"" << height << "\" fill=\"" << FillColour(v) << "\" stroke=\"#424242\""
      << (v.verdict == Verdict::kHidden ? " stroke-dasharray=\"4 3\"" : "") << "/>\n";
  std::string label = v.id;
  if (!v.label.empty()) label += " (" + v.label + ")";
  if (v.ownVerdict && v.verdict != Verdict::kCollected)
    label += std::string(": ") + VerdictName(v.verdict);
  out << "<text x=\"" << v.rect.left + 3 << "\" y=\"" << v.rect.top + 12
      << "\" font-family=\"sans-serif\" font-size=\"10\" fill=\"#000000\">" << Escape(label)
      << "</text>\n";
}

void DrawLegend(std::ostringstream& out, long left, long top) {
  long y = top;
  for (const auto& entry : kLegend) {
    out << "<rect x=\"" << left << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\""
        << entry.colour << "\" stroke=\"#424242\"/>\n";
    out << "<text x=\"" << left + 18 << "\" y=\"" << y + 10
        << "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#000000\">" << Escape(entry.text)
        << "</text>\n";
    y += kLegendRow;
  }
}

}  // namespace

std::string FillColour(const NodeView& view) {
  switch (view.verdict) {
    case Verdict::kCollected:
      return view.hasElementId ? kLegend[0].colour
             : view.hasPageId  ? kLegend[1].colour
                               : kLegend[2].colour;
    case Verdict::kOutside: return kLegend[3].colour;
    case Verdict::kCovered: return kLegend[4].colour;
    case Verdict::kHidden: return kLegend[5].colour;
    case Verdict::kOffLeft: return kLegend[6].colour;
  }
  return kLegend[2].colour;
}

std::string RenderSvg(const std::vector<NodeView>& views) {
  const Bounds b = Measure(views);
  const long legendTop = b.bottom + 2 * kMargin;
  const long legendHeight = static_cast<long>(std::size(kLegend)) * kLegendRow;
  const long x = b.left - kMargin;
  const long y = b.top - kMargin;
  const long width = b.right - b.left + 2 * kMargin;
  const long height = legendTop + legendHeight + kMargin - y;
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"" << x << " " << y << " " << width << " " << height << "\">\n"
      << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\"" << height
      << "\" fill=\"#ffffff\"/>\n";
  // Hidden objects below the rest, and elements above windows, pages and
  // containers, so an element stays in view even under the sibling that
  // covers it.
  for (const bool elements : {false, true}) {
    for (const bool hidden : {true, false}) {
      for (const auto& view : views)
        if (view.hasElementId == elements && (view.verdict == Verdict::kHidden) == hidden)
          DrawNode(out, view);
    }
  }
  DrawLegend(out, b.left, legendTop);
  out << "</svg>\n";
  return out.str();
}

}  // namespace sim
