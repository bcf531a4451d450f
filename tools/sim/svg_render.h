// A picture of one scan as SVG: every object as its rectangle, filled with
// the colour of its verdict and labelled with its ids, plus a legend.
#ifndef TALLYHAWK_TOOLS_SIM_SVG_RENDER_H
#define TALLYHAWK_TOOLS_SIM_SVG_RENDER_H

#include <string>
#include <vector>

#include "sim/visibility.h"

namespace sim {

// The fill colour ("#rrggbb") of an object in the picture.
std::string FillColour(const NodeView& view);

// The whole document: windows, pages and containers, then elements on
// top; within each, hidden objects first; otherwise in tree order.
std::string RenderSvg(const std::vector<NodeView>& views);

}  // namespace sim

#endif
