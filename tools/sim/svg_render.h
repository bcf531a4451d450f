// A picture of one scan as SVG: every object as its rectangle, filled with
// the colour of its verdict and painted in tree order, so what covers what
// is what one sees; objects covered by a later sibling are outlined on top.
// Every object is labelled where its children do not cover the label; the
// scan's impressions, impression ends and page ins and outs are marked on
// their boxes; a title gives the scan's time and windows, a legend the
// colours.
#ifndef TALLYHAWK_TOOLS_SIM_SVG_RENDER_H
#define TALLYHAWK_TOOLS_SIM_SVG_RENDER_H

#include <string>
#include <vector>

#include "sim/scan_record.h"
#include "sim/visibility.h"

namespace sim {

// The fill colour ("#rrggbb") of an object in the picture.
std::string FillColour(const NodeView& view);

// The outline colour ("#rrggbb") of a box marked with the event `name`.
std::string MarkColour(const std::string& name);

// The label of a view: its id, its ids worth showing, its own verdict when
// not collected, then the events marked on it.
std::string LabelText(const NodeView& view, const std::vector<std::string>& marks);

// The whole document. Its viewBox is in the UI's coordinates, one unit a
// pixel, so a point (x, y) of the UI is pixel (x - viewBox x, y - viewBox y).
std::string RenderSvg(const ScanRecord& scan);

}  // namespace sim

#endif
