// Where the picture of a scan puts things: the order boxes are painted in
// (tree order, so a later sibling lies over an earlier one and a child over
// its parent, with hidden siblings painted first since they cover nothing)
// and a spot for every label that no box painted later covers.
#ifndef TALLYHAWK_TOOLS_SIM_SCENE_LAYOUT_H
#define TALLYHAWK_TOOLS_SIM_SCENE_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/visibility.h"

namespace sim {

// Rectangles of the picture in 64 bits: 32-bit coordinates and the margins
// around them do not fit in 32.
struct Box {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

Box BoxOf(const RECT& rect);
bool Intersect(const Box& a, const Box& b);

// Indices of `views` (pre-order, as ClassifyWindows gives them) in the
// order they are painted.
std::vector<size_t> PaintOrder(const std::vector<NodeView>& views);

// The box a label of `text` takes, its top-left corner at (0, 0).
Box LabelSize(const std::string& text);

// For each view, the box its label goes in: inside its own box where no
// box painted after it (children, later siblings) lies and no label placed
// before it lies; otherwise just above its box, or below. Beyond
// kLabelAvoidLimit views every label takes its box's top-left corner.
std::vector<Box> PlaceLabels(const std::vector<NodeView>& views,
                             const std::vector<std::string>& texts,
                             const std::vector<size_t>& paintOrder);

constexpr size_t kLabelAvoidLimit = 2000;
constexpr int64_t kCharWidth = 6;     // of the labels' 10 px sans-serif, rounded up
constexpr int64_t kLabelHeight = 13;

}  // namespace sim

#endif
