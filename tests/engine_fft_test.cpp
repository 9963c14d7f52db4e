// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT method: not bit-exact, so held to accuracy. Against a float64
// evaluation of the same convolution, its relative L2 error must be no worse
// than twice the exact path's own on the same signal; against the exact path
// it must agree to that order. Streams cut anywhere, in place or not, reset
// and prime behave as for a direct filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;

struct FilterDeleter {
    void operator()(QuenzelFilter* f) const { quenzel_filter_free(f); }
};
using FilterPtr = std::unique_ptr<QuenzelFilter, FilterDeleter>;

// ‖a − reference‖ / ‖reference‖ over frames from `first` on, every `step`th
// (the float64 reference costs N multiply-adds per output).
struct Reference {
    std::vector<double> values;  // of the frames picked, channel by channel
    std::vector<std::size_t> picked;
};

Reference Float64Convolution(const float* h, int32_t N, int32_t C, const std::vector<float>& x,
                             std::size_t first, std::size_t step) {
    Reference r;
    const auto channels = static_cast<std::size_t>(C);
    const std::size_t frames = x.size() / channels;
    for (std::size_t j = first; j < frames; j += step) {
        for (std::size_t c = 0; c < channels; ++c) {
            double sum = 0.0;
            for (std::size_t k = 0; k < static_cast<std::size_t>(N) && k <= j; ++k)
                sum += static_cast<double>(h[k]) * static_cast<double>(x[(j - k) * channels + c]);
            r.values.push_back(sum);
            r.picked.push_back(j * channels + c);
        }
    }
    return r;
}

double RelativeError(const std::vector<float>& y, const Reference& r) {
    double error = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < r.picked.size(); ++i) {
        const double d = static_cast<double>(y[r.picked[i]]) - r.values[i];
        error += d * d;
        norm += r.values[i] * r.values[i];
    }
    return std::sqrt(error / norm);
}

// ‖a − b‖ / ‖b‖.
double RelativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double difference = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        difference += d * d;
        norm += static_cast<double>(b[i]) * static_cast<double>(b[i]);
    }
    return std::sqrt(difference / norm);
}

std::vector<float> StreamThrough(QuenzelFilter* f, const std::vector<float>& x, int32_t C,
                                 uint32_t seed, bool inPlace) {
    std::mt19937 rng(seed);
    const auto channels = static_cast<std::size_t>(C);
    std::vector<float> y = inPlace ? x : std::vector<float>(x.size());
    for (std::size_t at = 0, frames = x.size() / channels; at < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - at, rng() % 50000);
        const float* in = (inPlace ? y.data() : x.data()) + at * channels;
        quenzel_filter_process(f, in, y.data() + at * channels, n);
        at += n;
    }
    return y;
}

struct AccuracyCase {
    const char* name;
    FilterParameters parameters;
    int32_t taps;
    std::size_t frames;
    std::size_t step;  // of the frames held against the float64 reference
};

// Designed Kaiser kernels of the lengths the FFT method is for, on noise;
// the FFT's blocks are cut at random lengths, in place and not.
TEST(EngineFft, NoWorseThanTwiceTheExactPathsError) {
    const AccuracyCase cases[] = {
        {"2205-tap lowpass, stereo",
         Parameters(2, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 200.0f), 2205, 60000, 3},
        {"22051-tap bandpass, mono",
         Parameters(1, Bandpass, Kaiser, 44100.0f, 300.0f, 3400.0f, 1.0f, 20.0f), 22051, 90000, 37},
    };
    uint32_t seed = 11;
    for (const AccuracyCase& c : cases) {
        const int32_t C = c.parameters.Channels;
        FilterPtr exact(quenzel_filter_new_designed(&c.parameters, c.taps, KaiserBeta, nullptr));
        ASSERT_NE(exact, nullptr) << c.name;
        const float* h = quenzel_filter_taps(exact.get());
        const std::vector<float> x =
            testing::Uniform(c.frames * static_cast<std::size_t>(C), ++seed);
        // From where the kernel has filled up, so that the sums are long.
        const Reference reference =
            Float64Convolution(h, c.taps, C, x, static_cast<std::size_t>(c.taps), c.step);

        std::vector<float> direct(x.size());
        quenzel_filter_process(exact.get(), x.data(), direct.data(), c.frames);
        const double exactError = RelativeError(direct, reference);
        for (const bool inPlace : {false, true}) {
            FilterPtr fft(quenzel_filter_new_fft(h, c.taps, C, nullptr));
            ASSERT_NE(fft, nullptr) << c.name;
            EXPECT_EQ(quenzel_filter_latency(fft.get()), (c.taps - 1) / 2);
            const std::vector<float> y = StreamThrough(fft.get(), x, C, ++seed, inPlace);
            const double fftError = RelativeError(y, reference);
            EXPECT_LE(fftError, 2.0 * exactError)
                << c.name << (inPlace ? ", in place" : "") << ": FFT " << fftError << ", exact "
                << exactError;
            // The same convolution as the exact path, to that order: an
            // error in the segments' seams or the history would be of the
            // order of the signal.
            EXPECT_LE(RelativeDifference(y, direct), 3.0 * exactError) << c.name;
        }
    }
}

// Reset starts from silence; prime continues a stream on a new filter.
TEST(EngineFft, ResetAndPrimeAsForADirectFilter) {
    const int32_t N = 1001, C = 2;
    const std::vector<float> h = testing::Uniform(N, 5);
    const std::size_t frames = 30000, half = 12345;
    const std::vector<float> x = testing::Uniform(frames * C, 6);
    FilterPtr fft(quenzel_filter_new_fft(h.data(), N, C, nullptr));
    std::vector<float> whole(x.size());
    quenzel_filter_process(fft.get(), x.data(), whole.data(), frames);

    quenzel_filter_reset(fft.get());
    std::vector<float> again(x.size());
    quenzel_filter_process(fft.get(), x.data(), again.data(), frames);
    EXPECT_TRUE(testing::SameBits(whole, again))
        << "reset: " << testing::FirstDifference(whole, again);

    FilterPtr second(quenzel_filter_new_fft(h.data(), N, C, nullptr));
    quenzel_filter_prime(second.get(), x.data(), half);
    std::vector<float> rest(x.size() - half * C);
    quenzel_filter_process(second.get(), x.data() + half * C, rest.data(), frames - half);
    const std::vector<float> wholeRest(whole.begin() + static_cast<std::ptrdiff_t>(half * C),
                                       whole.end());
    EXPECT_LT(RelativeDifference(rest, wholeRest), 1e-5) << "prime";
}

TEST(EngineFft, RefusesWhatTheDirectFormRefuses) {
    const float taps[] = {0.5f, INFINITY, 0.5f};
    const char* message = nullptr;
    EXPECT_EQ(quenzel_filter_new_fft(nullptr, 3, 1, &message), nullptr);
    EXPECT_EQ(message, quenzel_status_message(QUENZEL_BAD_ARGUMENT));
    EXPECT_EQ(quenzel_filter_new_fft(taps, 0, 1, &message), nullptr);
    EXPECT_EQ(quenzel_filter_new_fft(taps, 1, 0, &message), nullptr);
    EXPECT_EQ(quenzel_filter_new_fft(taps, 3, 1, &message), nullptr);
    EXPECT_EQ(message, quenzel_status_message(QUENZEL_BAD_TAPS));
    FilterPtr one(quenzel_filter_new_fft(taps, 1, 3, &message));
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(message, NoErrorMessage);
    EXPECT_EQ(quenzel_filter_tap_count(one.get()), 1);
    EXPECT_EQ(quenzel_filter_channels(one.get()), 3);
}

}  // namespace
}  // namespace quenzel
