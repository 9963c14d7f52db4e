// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/response.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace quenzel::cli {

namespace {

using Complex = std::complex<double>;

// In-place iterative radix-2 FFT, forward, size a power of two.
void Fft(std::vector<Complex>& x) {
    const std::size_t n = x.size();
    // Reorders x by bit-reversed index. j is the reversal of i, stepped by adding one at the top
    // bit and carrying downwards: for n = 8 it runs 4, 2, 6, 1 and so on. Index 0 maps to itself,
    // so i starts at 1.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Each pair is met twice, once from either side; swapping only when i < j keeps the second
        // visit from undoing the first.
        if (i < j) std::swap(x[i], x[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 points into transforms of len points.
    // This relies on the reordering above and on n being a power of two.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                // Each twiddle from its own angle: no drift over long lengths.
                const Complex w = std::polar(1.0, angle * static_cast<double>(k));
                // Both inputs are read before either is overwritten, which is what lets the
                // transform run in place.
                const Complex a = x[start + k];
                const Complex b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
        }
    }
}

// |H| at the bins k fs / P, k = 0 … P/2, with P at least 16 times the tap
// count: several bins across every lobe of the response.
struct MagnitudeGrid {
    // Hz between neighbouring bins; bin k lies at k * step.
    double step;
    std::vector<double> magnitude;
};

MagnitudeGrid SampleOnGrid(const std::vector<float>& h, double fs) {
    // The smallest power of two that satisfies the 16-fold rule, but at least 4096: 256 taps still
    // use 4096, while 257 need 4112 and so get 8192.
    std::size_t size = 4096;
    while (size < 16 * h.size()) size <<= 1;
    std::vector<Complex> x(size);
    // The rest of x stays zero. Padding leaves the response as it is and only samples it more
    // finely.
    for (std::size_t i = 0; i < h.size(); ++i) x[i] = static_cast<double>(h[i]);
    Fft(x);
    // Real taps give a spectrum whose upper half mirrors the lower, so bins 0 to size / 2 are
    // enough; the extra one is Nyquist.
    MagnitudeGrid grid{fs / static_cast<double>(size), std::vector<double>(size / 2 + 1)};
    for (std::size_t k = 0; k < grid.magnitude.size(); ++k) grid.magnitude[k] = std::abs(x[k]);
    return grid;
}

// Evaluates |H| at any frequency, not just at a bin. The searches below use the grid to find a
// neighbourhood and this to settle the exact place.
double MagnitudeAt(const std::vector<float>& h, double fs, double hz) {
    return std::abs(ResponseAt(h, fs, hz));
}

// The maximum of |H| on [a, b], which holds at most one lobe's peak.
double GoldenMaximum(const std::vector<float>& h, double fs, double a, double b) {
    // About 0.618. Its square equals 1 - ratio, so after the interval shrinks, one of the two
    // inner points is already where the next step needs it, and each step costs a single new
    // evaluation.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double fc = MagnitudeAt(h, fs, c);
    double fd = MagnitudeAt(h, fs, d);
    // Stops when the interval is narrower than a billionth of fs, 0.000048 Hz at 48 kHz. The count
    // of 60 bounds the work in any case.
    for (int i = 0; i < 60 && b - a > 1e-9 * fs; ++i) {
        // The larger inner value shows which end to drop: with fc above fd the peak cannot lie
        // beyond d, so d becomes the new end and c the new d.
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = MagnitudeAt(h, fs, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = MagnitudeAt(h, fs, d);
        }
    }
    // The result is the frequency of the maximum, not its magnitude; LargestIn evaluates |H| there
    // itself.
    return (a + b) / 2.0;
}

}  // namespace

// Asks the engine for a single frequency and joins the magnitude and phase it returns into one
// complex value.
Complex ResponseAt(const std::vector<float>& h, double fs, double hz) {
    double magnitude = 0.0;
    double phase = 0.0;
    quenzel_frequency_response(h.data(), static_cast<int32_t>(h.size()), fs, &hz, 1, &magnitude,
                               &phase);
    return std::polar(magnitude, phase);
}

double Decibels(double magnitude) {
    // An exact zero is handled apart from the logarithm. Callers rely on getting -inf and treat it
    // specially when they print or plot.
    if (magnitude == 0.0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(magnitude);
}

std::vector<double> FrequencyGrid(double fs, int points, FrequencyAxis axis) {
    const double nyquist = fs / 2.0;
    // At least two points, so that last is never zero and both ends of the axis are present.
    std::vector<double> f(static_cast<std::size_t>(std::max(points, 2)));
    const double last = static_cast<double>(f.size() - 1);
    if (axis == FrequencyAxis::Linear) {
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = nyquist * static_cast<double>(i) / last;
    } else {
        // 10 Hz from fs = 2000 upwards, below that a hundredth of Nyquist: fs = 800 starts at 4
        // Hz. The axis therefore spans at least two decades and never starts at 0, which has no
        // logarithm.
        const double lowest = std::min(10.0, nyquist / 100.0);
        const double span = std::log10(nyquist / lowest);
        for (std::size_t i = 0; i < f.size(); ++i)
            f[i] = lowest * std::pow(10.0, span * static_cast<double>(i) / last);
    }
    // Rounding in the power could leave the last point just off Nyquist, so it is set exactly.
    f.back() = nyquist;
    return f;
}

std::vector<ResponsePoint> SampleResponse(const std::vector<float>& h, double fs,
                                          const std::vector<double>& frequencies) {
    std::vector<double> magnitude(frequencies.size());
    std::vector<double> radians(frequencies.size());
    quenzel_frequency_response(h.data(), static_cast<int32_t>(h.size()), fs, frequencies.data(),
                               frequencies.size(), magnitude.data(), radians.data());
    std::vector<ResponsePoint> points;
    points.reserve(frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // A zero response has no meaningful angle, so its phase is reported as 0.
        double phase = magnitude[i] == 0.0 ? 0.0 : radians[i] * 180.0 / std::numbers::pi;
        // -180 and 180 are the same angle; moving the lower one up keeps the range half open.
        if (phase <= -180.0) phase += 360.0;
        points.push_back({frequencies[i], magnitude[i], Decibels(magnitude[i]), phase});
    }
    return points;
}

std::vector<double> LevelCrossings(const std::vector<float>& h, double fs, double level) {
    std::vector<double> crossings;
    if (h.empty()) return crossings;
    const MagnitudeGrid grid = SampleOnGrid(h, fs);
    for (std::size_t k = 0; k + 1 < grid.magnitude.size(); ++k) {
        const bool above = grid.magnitude[k] >= level;
        // A bin exactly at the level counts as above. Only neighbours on different sides enclose a
        // crossing.
        if (above == (grid.magnitude[k + 1] >= level)) continue;
        double a = static_cast<double>(k) * grid.step;
        double b = a + grid.step;
        // Bisection keeps a on the side of bin k and b on the side of bin k + 1: the midpoint
        // replaces whichever end it agrees with. Sixty halvings shrink one bin's width to about
        // the resolution of a double.
        for (int i = 0; i < 60; ++i) {
            const double mid = (a + b) / 2.0;
            ((MagnitudeAt(h, fs, mid) >= level) == above ? a : b) = mid;
        }
        crossings.push_back((a + b) / 2.0);
    }
    return crossings;
}

std::optional<Peak> LargestIn(const std::vector<float>& h, double fs,
                              const std::vector<Band>& bands) {
    if (h.empty()) return std::nullopt;
    const MagnitudeGrid grid = SampleOnGrid(h, fs);
    std::optional<Peak> best;
    // Re-evaluates |H| at the exact frequency, so grid values choose where to look but never
    // become the result. Of equal peaks the first one considered is kept.
    const auto consider = [&](double hz) {
        const double m = MagnitudeAt(h, fs, hz);
        if (!best || m > best->magnitude) best = Peak{hz, m};
    };
    for (const Band& band : bands) {
        if (!(band.high >= band.low)) continue;
        // The edges are tested on their own: the response is often largest where the transition
        // ends, and a band narrower than one bin may contain no bin at all.
        consider(band.low);
        consider(band.high);
        const auto first = static_cast<std::size_t>(std::ceil(band.low / grid.step));
        // Rounding the low edge up and the high edge down keeps the bins inside the band.
        const auto last = std::min(static_cast<std::size_t>(std::floor(band.high / grid.step)),
                                   grid.magnitude.size() - 1);
        if (first > last) continue;
        std::size_t top = first;
        for (std::size_t k = first; k <= last; ++k)
            if (grid.magnitude[k] > grid.magnitude[top]) top = k;
        const double centre = static_cast<double>(top) * grid.step;
        // The true peak lies within one bin of the highest sample. The bracket is cut at the
        // band's edges so that the search cannot climb the slope outside it.
        consider(GoldenMaximum(h, fs, std::max(band.low, centre - grid.step),
                               std::min(band.high, centre + grid.step)));
    }
    return best;
}

std::vector<Band> Stopbands(const FilterParameters& p) {
    const double nyquist = static_cast<double>(p.Fs) / 2.0;
    const double half = static_cast<double>(p.dF) / 2.0;
    const auto f1 = static_cast<double>(p.Fc1);
    const auto f2 = static_cast<double>(p.Fc2);
    std::vector<Band> bands;
    // Clips a band to [0, Nyquist] and drops it if nothing is left. A band of a single frequency
    // is kept.
    const auto add = [&](double low, double high) {
        low = std::max(low, 0.0);
        high = std::min(high, nyquist);
        if (low <= high) bands.push_back({low, high});
    };
    // A lowpass with Fc1 1000 and dF 200 stops from 1100 Hz up. A bandstop stops between its
    // corners, so its band vanishes when they are closer together than dF.
    switch (p.FilterType) {
    case Lowpass: add(f1 + half, nyquist); break;
    case Highpass: add(0.0, f1 - half); break;
    case Bandpass:
        add(0.0, f1 - half);
        add(f2 + half, nyquist);
        break;
    default: add(f1 + half, f2 - half); break;
    }
    return bands;
}

}  // namespace quenzel::cli
