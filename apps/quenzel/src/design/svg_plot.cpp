// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quenzel::cli {

namespace {

// The canvas and its margins in SVG units. They leave a plot area of 712 by 354, which Frame maps
// into and the border outlines; changing one moves everything drawn.
constexpr double Width = 800.0;
constexpr double Height = 450.0;
constexpr double Left = 64.0;
constexpr double Right = 24.0;
constexpr double Top = 44.0;
constexpr double Bottom = 52.0;

// Coordinates with two decimals, a hundredth of a unit, which keeps the path text short.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string DbLabel(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", db);
    return text;
}

// From 1000 Hz up the label is in thousands: 1500 becomes "1.5k", while 500 stays "500".
std::string HzLabel(double hz) {
    char text[32];
    if (hz >= 1000.0)
        std::snprintf(text, sizeof text, "%gk", hz / 1000.0);
    else
        std::snprintf(text, sizeof text, "%g", hz);
    return text;
}

// The visible ranges and the mapping from Hz and dB to SVG coordinates. It needs high above low,
// dbTop above dbBottom and, on a log axis, low above zero; FrameFor sets these up, and nothing
// here checks them.
struct Frame {
    FrequencyAxis axis;
    double low;
    double high;
    double dbTop;
    double dbBottom;

    double X(double hz) const {
        // The position along the axis from 0 to 1. On a log axis from 20 to 20000 Hz, 200 Hz is
        // one decade of three, so t = 1/3 and X = 64 + 712 / 3 = 301.33. The clamp keeps points
        // outside the range on the edge.
        double t = axis == FrequencyAxis::Log
                       ? (std::log10(hz) - std::log10(low)) / (std::log10(high) - std::log10(low))
                       : (hz - low) / (high - low);
        return Left + std::clamp(t, 0.0, 1.0) * (Width - Left - Right);
    }
    double Y(double db) const {
        // SVG's y grows downwards, so the top level has t = 0. With a range of 10 to -130 dB, -60
        // dB gives t = 0.5 and Y = 44 + 177 = 221. Clamping first turns -inf into the bottom edge.
        const double t = (dbTop - std::clamp(db, dbBottom, dbTop)) / (dbTop - dbBottom);
        return Top + t * (Height - Top - Bottom);
    }
};

// Grid frequencies with a label flag: 1-2-5 per decade on a log axis, a
// 1-2-5 step giving at most ten intervals on a linear one.
std::vector<std::pair<double, bool>> FrequencyTicks(const Frame& f) {
    std::vector<std::pair<double, bool>> ticks;
    if (f.axis == FrequencyAxis::Log) {
        // Starts at the power of ten at or below the low end, so the first decade may be only
        // partly visible.
        for (double decade = std::pow(10.0, std::floor(std::log10(f.low))); decade <= f.high;
             decade *= 10.0)
            for (int m = 1; m <= 9; ++m) {
                const double hz = decade * m;
                // The small tolerance keeps a tick that lies on an end of the axis when rounding
                // has pushed it slightly outside.
                if (hz >= f.low * (1 - 1e-9) && hz <= f.high * (1 + 1e-9))
                    ticks.emplace_back(hz, m == 1 || m == 2 || m == 5);
            }
        return ticks;
    }
    // The finest step that gives ten intervals, then rounded up to 1, 2, 5 or 10 times a power of
    // ten. For 0 to 24000 Hz it is 2400, the magnitude is 1000 and the step becomes 5000, with
    // ticks from 0 to 20000.
    const double raw = (f.high - f.low) / 10.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    // Counts from 0, not from f.low: a linear axis from FrequencyGrid starts at DC.
    for (double hz = 0.0; hz <= f.high * (1 + 1e-9); hz += step) ticks.emplace_back(hz, true);
    return ticks;
}

}  // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again. Bytes of
// multi-byte UTF-8 characters pass through unchanged. So does an apostrophe, so an attribute
// holding the result needs double quotes.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The axes' ranges: the points' frequencies, and whole 10 dB steps around
// their levels, at least 40 dB and at most 140 dB deep.
Frame FrameFor(const std::vector<ResponsePoint>& points, FrequencyAxis axis) {
    // The infinities are starting values that any finite level replaces.
    double highest = -std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();
    for (const ResponsePoint& p : points) {
        // The exact zeros of a response are -inf dB and would otherwise push the lower bound to
        // infinity.
        if (!std::isfinite(p.decibels)) continue;
        highest = std::max(highest, p.decibels);
        lowest = std::min(lowest, p.decibels);
    }
    // Without any finite level both bounds fall back to 0 dB, so the axis still has numbers to
    // work with.
    if (!std::isfinite(highest)) highest = lowest = 0.0;
    // Takes the first and last points as the ends, so the points must be in ascending order of
    // frequency.
    Frame f{axis, points.empty() ? 0.0 : points.front().hz, points.empty() ? 1.0 : points.back().hz,
            0.0, 0.0};
    // A log axis cannot start at 0, and equal ends would make Frame::X divide by zero; these two
    // lines rule out both.
    if (f.axis == FrequencyAxis::Log) f.low = std::max(f.low, 1e-3);
    if (!(f.high > f.low)) f.high = f.low + 1.0;
    // The extra 1 dB leaves headroom above the curve: a peak at 0 dB gives a top of 10, one at 9.5
    // gives 20.
    f.dbTop = std::ceil((highest + 1.0) / 10.0) * 10.0;
    // A lowest level of -87 rounds down to -90. The clamp holds the depth between 40 and 140 dB,
    // so with a top of 10 a level of -200 still gives a bottom of -130.
    f.dbBottom = std::clamp(std::floor(lowest / 10.0) * 10.0, f.dbTop - 140.0, f.dbTop - 40.0);
    return f;
}

std::string Grid(const Frame& f) {
    std::string svg = "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (const auto& [hz, labelled] : FrequencyTicks(f))
        svg += "<line x1=\"" + Number(f.X(hz)) + "\" y1=\"" + Number(Top) + "\" x2=\"" +
               Number(f.X(hz)) + "\" y2=\"" + Number(Height - Bottom) + "\"" +
               (labelled ? " stroke=\"#bbbbbb\"" : "") + "/>\n";
    // Top and bottom are whole multiples of 10, so the steps are exact and the last line falls on
    // the bottom edge.
    for (double db = f.dbTop; db >= f.dbBottom; db -= 10.0)
        svg += "<line x1=\"" + Number(Left) + "\" y1=\"" + Number(f.Y(db)) + "\" x2=\"" +
               Number(Width - Right) + "\" y2=\"" + Number(f.Y(db)) + "\"/>\n";
    return svg + "</g>\n";
}

std::string AxisLabels(const Frame& f) {
    std::string svg = "<g fill=\"#333333\">\n";
    for (const auto& [hz, labelled] : FrequencyTicks(f))
        if (labelled)
            svg += "<text x=\"" + Number(f.X(hz)) + "\" y=\"" + Number(Height - Bottom + 16) +
                   "\" text-anchor=\"middle\">" + HzLabel(hz) + "</text>\n";
    // Over more than 60 dB only multiples of 20 are labelled, to keep the text apart. From 10 to
    // -130 dB that is 0, -20 and so on to -120; the top line at 10 stays without a label.
    const double labelStep = f.dbTop - f.dbBottom > 60 ? 20.0 : 10.0;
    for (double db = f.dbTop; db >= f.dbBottom; db -= 10.0)
        if (std::fmod(db, labelStep) == 0.0)
            svg += "<text x=\"" + Number(Left - 6) + "\" y=\"" + Number(f.Y(db) + 4) +
                   "\" text-anchor=\"end\">" + DbLabel(db) + "</text>\n";
    svg += "<text x=\"" + Number((Left + Width - Right) / 2) + "\" y=\"" + Number(Height - 12) +
           "\" text-anchor=\"middle\">frequency (Hz)</text>\n";
    svg += "<text transform=\"translate(16 " + Number((Top + Height - Bottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">magnitude (dB)</text>\n</g>\n";
    return svg;
}

std::string Markers(const Frame& f, const std::vector<PlotMarker>& markers) {
    std::string svg;
    for (const PlotMarker& m : markers) {
        // Frame::X would clamp such a marker onto the border and show it at a wrong frequency, so
        // it is left out.
        if (m.hz < f.low || m.hz > f.high) continue;
        svg += "<line x1=\"" + Number(f.X(m.hz)) + "\" y1=\"" + Number(Top) + "\" x2=\"" +
               Number(f.X(m.hz)) + "\" y2=\"" + Number(Height - Bottom) +
               "\" stroke=\"#c0392b\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
        svg += "<text x=\"" + Number(f.X(m.hz) + 4) + "\" y=\"" + Number(Top + 14) +
               "\" fill=\"#c0392b\">" + XmlEscape(m.label) + "</text>\n";
    }
    return svg;
}

// Relies on the clamping in Frame: a level of -inf becomes a vertex on the bottom edge, and the
// line stays unbroken.
std::string Curve(const Frame& f, const std::vector<ResponsePoint>& points) {
    std::string svg = "<polyline fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"1.6\" points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) svg += ' ';
        svg += Number(f.X(points[i].hz)) + "," + Number(f.Y(points[i].decibels));
    }
    return svg + "\"/>\n";
}

}  // namespace

// Computes one Frame and hands it to each part, so that grid, labels, markers and curve agree on
// the scale.
std::string ResponseSvg(const std::vector<ResponsePoint>& points, const PlotLayout& layout) {
    const Frame f = FrameFor(points, layout.axis);
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(Width) + "\" height=\"" +
           Number(Height) + "\" viewBox=\"0 0 " + Number(Width) + " " + Number(Height) +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Number(Width / 2) +
           "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">" + XmlEscape(layout.title) +
           "</text>\n";
    // SVG paints in document order: the curve comes after the grid and markers so that it lies on
    // top of them, and the border follows last.
    svg += Grid(f) + AxisLabels(f) + Markers(f, layout.markers) + Curve(f, points);
    svg += "<rect x=\"" + Number(Left) + "\" y=\"" + Number(Top) + "\" width=\"" +
           Number(Width - Left - Right) + "\" height=\"" + Number(Height - Top - Bottom) +
           "\" fill=\"none\" stroke=\"#333333\"/>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace quenzel::cli
