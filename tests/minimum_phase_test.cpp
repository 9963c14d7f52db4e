// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel_minimum_phase on the library's own designs: the magnitude response
// kept, the energy moved to the front, and the taps against
// scipy.signal.minimum_phase run on the spot.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "quenzel_engine.h"

namespace {

struct Design {
    const char* name;
    FilterParameters p;
    // Half the energy within the first tenth of the taps; narrow bands and
    // zeros on the unit circle ring longer, and only reach it before the centre.
    bool energyInTheFirstTenth = false;
};

// Every type and window, short and long kernels (an even count from the
// caller's taps below). The rectangular and Hann windows put zeros of |H| on
// the unit circle: their log magnitude has the slowest-decaying cepstrum, so
// they are the designs the transform length must serve.
const Design designs[] = {
    {"lowpass_kaiser", {1, Lowpass, Kaiser, 48000.0f, 3000.0f, 0.0f, 1.0f, 2000.0f}, true},
    {"highpass_hamming", {1, Highpass, Hamming, 44100.0f, 500.0f, 0.0f, 0.5f, 600.0f}, true},
    {"bandpass_blackman", {1, Bandpass, Blackman, 48000.0f, 300.0f, 3400.0f, 1.0f, 250.0f}, true},
    {"bandstop_hann", {1, Bandstop, Hann, 48000.0f, 45.0f, 55.0f, 1.0f, 40.0f}, true},
    {"lowpass_long", {1, Lowpass, Kaiser, 48000.0f, 1000.0f, 0.0f, 1.0f, 120.0f}, true},
    {"lowpass_rectangular_49", {1, Lowpass, Rectangular, 48000.0f, 1000.0f, 0.0f, 1.0f, 2000.0f}},
    {"lowpass_rectangular_193", {1, Lowpass, Rectangular, 48000.0f, 1000.0f, 0.0f, 1.0f, 500.0f}},
    {"highpass_rectangular", {1, Highpass, Rectangular, 48000.0f, 5000.0f, 0.0f, 1.0f, 200.0f}},
    {"bandpass_rectangular", {1, Bandpass, Rectangular, 48000.0f, 300.0f, 3400.0f, 1.0f, 250.0f}},
    {"bandstop_rectangular", {1, Bandstop, Rectangular, 48000.0f, 1000.0f, 5000.0f, 1.0f, 300.0f}},
    {"bandstop_rectangular_11",
     {1, Bandstop, Rectangular, 48000.0f, 5.66f, 4888.55f, 1.0f, 9808.67f}},
    {"lowpass_hann_99", {1, Lowpass, Hann, 48000.0f, 100.0f, 0.0f, 1.0f, 1500.0f}},
    {"highpass_hann", {1, Highpass, Hann, 48000.0f, 500.0f, 0.0f, 1.0f, 600.0f}},
    {"bandpass_hamming", {1, Bandpass, Hamming, 44100.0f, 1000.0f, 1100.0f, 2.0f, 100.0f}},
};

std::vector<float> Taps(const FilterParameters& p) {
    const char* message = nullptr;
    QuenzelFilter* f = quenzel_filter_new(&p, &message);
    EXPECT_NE(f, nullptr) << message;
    if (f == nullptr) return {};
    std::vector<float> taps(quenzel_filter_taps(f),
                            quenzel_filter_taps(f) + quenzel_filter_tap_count(f));
    quenzel_filter_free(f);
    return taps;
}

// |H| on a grid of `points` frequencies from 0 to fs/2, summed directly in
// double, e^(-jwk) by rotation (its error, some k·1e-16, is far below what
// is tested). Dense: 16 points per 1/N of the band, so that no narrow dip
// between the zeros of a rectangular window's response is missed.
std::vector<double> Magnitude(const std::vector<float>& h, int points) {
    std::vector<double> m(points);
    for (int i = 0; i < points; ++i) {
        const double w = std::numbers::pi * i / (points - 1);
        const std::complex<double> step = std::polar(1.0, -w);
        std::complex<double> turn = 1.0, sum = 0.0;
        for (const float tap : h) {
            sum += static_cast<double>(tap) * turn;
            turn *= step;
        }
        m[i] = std::abs(sum);
    }
    return m;
}

std::vector<float> MinimumPhase(const std::vector<float>& h) {
    std::vector<float> out(h.size(), -99.0f);
    EXPECT_EQ(quenzel_minimum_phase(h.data(), static_cast<int32_t>(h.size()), out.data()),
              QUENZEL_OK);
    return out;
}

// scipy's homomorphic method keeps half the log magnitude, so given the
// kernel convolved with itself (|H|², linear phase, 2N − 1 taps) it returns
// the N-tap minimum-phase filter of |H|.
std::vector<double> ScipyMinimumPhase(const std::vector<float>& h) {
    char path[] = "/tmp/quenzel_minphase_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    fwrite(h.data(), sizeof(float), h.size(), f);
    fclose(f);
    const std::string command = std::string(QUENZEL_TEST_PYTHON) +
                                " -c \"import numpy as np, scipy.signal as s; h = np.fromfile('" +
                                path +
                                "', np.float32).astype(np.float64); "
                                "print(*s.minimum_phase(np.convolve(h, h)), sep='\\n')\"";
    std::vector<double> result;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    double v;
    while (pipe != nullptr && fscanf(pipe, "%lf", &v) == 1) result.push_back(v);
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << command;
    std::remove(path);
    return result;
}

class MinimumPhaseDesigns : public ::testing::TestWithParam<Design> {};

TEST_P(MinimumPhaseDesigns, KeepsTheMagnitudeAndMovesTheEnergyFirst) {
    const std::vector<float> h = Taps(GetParam().p);
    ASSERT_FALSE(h.empty());
    const std::vector<float> g = MinimumPhase(h);

    const int points = 16 * static_cast<int>(h.size()) + 1;
    const std::vector<double> a = Magnitude(h, points), b = Magnitude(g, points);
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        peak = std::max(peak, a[i]);
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    EXPECT_LT(worst, 1e-4 * peak) << "peak " << peak;

    // A minimum-phase filter has the most energy in every prefix of all
    // filters of its magnitude; the linear-phase one has half of it only
    // at its centre.
    double total = 0.0;
    for (const float tap : h) total += static_cast<double>(tap) * static_cast<double>(tap);
    double eh = 0.0, eg = 0.0;
    size_t firstBehind = h.size();
    for (size_t k = 0; k < h.size(); ++k) {
        eh += static_cast<double>(h[k]) * static_cast<double>(h[k]);
        eg += static_cast<double>(g[k]) * static_cast<double>(g[k]);
        if (eg < eh - 1e-6 * total && firstBehind == h.size()) firstBehind = k;
    }
    EXPECT_EQ(firstBehind, h.size());
    EXPECT_NEAR(eg, total, 1e-4 * total);
    // Half the energy before the centre, where the linear-phase kernel
    // reaches it.
    size_t half = 0;
    for (double e = 0.0; half < g.size(); ++half) {
        e += static_cast<double>(g[half]) * static_cast<double>(g[half]);
        if (e > 0.5 * total) break;
    }
    EXPECT_LT(half, (g.size() - 1) / 2);
    if (GetParam().energyInTheFirstTenth) {
        EXPECT_LE(half, g.size() / 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, MinimumPhaseDesigns, ::testing::ValuesIn(designs),
                         [](const auto& design) { return std::string(design.param.name); });

TEST(MinimumPhase, MatchesScipy) {
    // The short designs: scipy's own transform is 800 times the taps long.
    for (const Design& design : {designs[0], designs[1]}) {
        const std::vector<float> h = Taps(design.p);
        const std::vector<float> g = MinimumPhase(h);
        const std::vector<double> reference = ScipyMinimumPhase(h);
        ASSERT_EQ(reference.size(), g.size()) << design.name;
        double peak = 0.0, worst = 0.0;
        for (size_t k = 0; k < g.size(); ++k) {
            peak = std::max(peak, std::abs(reference[k]));
            worst = std::max(worst, std::abs(reference[k] - static_cast<double>(g[k])));
        }
        // Not closer: below the stopband's double-precision rounding, the
        // cepstrum, and so the taps, follow that rounding (scipy's FFT of the
        // self-convolution rounds otherwise than our |H|²).
        EXPECT_LT(worst, 2e-3 * peak) << design.name;
    }
}

TEST(MinimumPhase, EvenCountsOneTapAndInPlace) {
    // An even, asymmetric kernel of the caller's: still its magnitude.
    const std::vector<float> even = {0.1f, 0.7f, -0.3f, 0.25f, 0.05f, -0.02f};
    const std::vector<float> g = MinimumPhase(even);
    const std::vector<double> a = Magnitude(even, 257), b = Magnitude(g, 257);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << i;

    std::vector<float> inPlace = even;
    ASSERT_EQ(quenzel_minimum_phase(inPlace.data(), 6, inPlace.data()), QUENZEL_OK);
    EXPECT_EQ(inPlace, g);

    // One tap: only its sign can change.
    float one = -0.5f;
    ASSERT_EQ(quenzel_minimum_phase(&one, 1, &one), QUENZEL_OK);
    EXPECT_NEAR(one, 0.5f, 1e-6f);
}

TEST(MinimumPhase, RejectsBadInputAndLeavesTheOutputAlone) {
    const float nan = std::nanf(""), inf = INFINITY;
    std::vector<float> fine = {0.25f, 0.5f, 0.25f};
    const struct {
        const char* what;
        std::vector<float> taps;
        int32_t count;
        bool nullTaps, nullOut;
        QuenzelStatus expected;
    } cases[] = {
        {"null taps", fine, 3, true, false, QUENZEL_BAD_ARGUMENT},
        {"null out", fine, 3, false, true, QUENZEL_BAD_ARGUMENT},
        {"no taps", fine, 0, false, false, QUENZEL_BAD_TAPS},
        {"negative count", fine, -3, false, false, QUENZEL_BAD_TAPS},
        {"too many", fine, QUENZEL_MAX_MINIMUM_PHASE_TAPS + 1, false, false, QUENZEL_BAD_TAPS},
        {"NaN tap", {0.25f, nan, 0.25f}, 3, false, false, QUENZEL_BAD_TAPS},
        {"infinite tap", {0.25f, 0.5f, -inf}, 3, false, false, QUENZEL_BAD_TAPS},
        {"all zero", {0.0f, 0.0f, 0.0f}, 3, false, false, QUENZEL_BAD_TAPS},
    };
    for (const auto& c : cases) {
        std::vector<float> out(3, 7.0f);
        EXPECT_EQ(quenzel_minimum_phase(c.nullTaps ? nullptr : c.taps.data(), c.count,
                                        c.nullOut ? nullptr : out.data()),
                  c.expected)
            << c.what;
        EXPECT_EQ(out, std::vector<float>(3, 7.0f)) << c.what;
    }
}

}  // namespace
