// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A magnitude plot (dB against Hz) as a self-contained SVG document.
#pragma once

#include <string>
#include <vector>

#include "design/response.h"

namespace quenzel::cli {

struct PlotMarker {
    double hz;
    std::string label;
};

struct PlotLayout {
    std::string title;
    FrequencyAxis axis = FrequencyAxis::Log;
    std::vector<PlotMarker> markers;  // vertical lines, e.g. the corner frequencies
};

// One polyline with one vertex per point, in the points' order. Levels below
// the bottom of the plot (at most 140 dB under its top) sit on the bottom edge.
std::string ResponseSvg(const std::vector<ResponsePoint>& points, const PlotLayout& layout);

// Text escaped for XML character data and attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace quenzel::cli
