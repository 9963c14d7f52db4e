// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The block pipeline on its own, fed by a source that gives a few frames at a
// time (as a pipe does), so that the kernel's delay spans many chunks: with
// the delay removed, OUT is the one-pass output of IN and as many frames of
// silence, without its first `latency` frames, bit for bit, whatever IN's
// length against the delay.
#include "stream/filter_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "quenzel_engine.h"

namespace quenzel::cli {
namespace {

using testing::Noise;

struct FilterDeleter {
    void operator()(QuenzelFilter* f) const { quenzel_filter_free(f); }
};
using FilterPtr = std::unique_ptr<QuenzelFilter, FilterDeleter>;

FilterPtr NewFilter(const std::vector<float>& taps, int channels) {
    QuenzelStatus status = QUENZEL_OK;
    FilterPtr f(quenzel_filter_create_with_taps(taps.data(), static_cast<int32_t>(taps.size()),
                                                channels, &status));
    EXPECT_NE(f, nullptr) << quenzel_status_message(status);
    return f;
}

TEST(FilterStream, LeavesOutTheDelayBitForBitWhateverTheInputsLength) {
    constexpr int C = 2;
    const std::vector<float> taps = Noise(601, 0.1f, 0, 21u);  // latency 300
    const int64_t latency = 300;
    for (const bool align : {true, false}) {
        for (const int64_t frames :
             {int64_t{0}, int64_t{1}, int64_t{299}, int64_t{300}, int64_t{301}, int64_t{2000}}) {
            SCOPED_TRACE((align ? "aligned, " : "host latency, ") + std::to_string(frames) +
                         " frames");
            const std::vector<float> x = Noise(static_cast<std::size_t>(frames) * C, 0.5f, 0, 22u);
            std::vector<float> padded = x;
            if (align) padded.resize(x.size() + static_cast<std::size_t>(latency) * C, 0.0f);
            const FilterPtr reference = NewFilter(taps, C);
            quenzel_filter_process(reference.get(), padded.data(), padded.data(),
                                   padded.size() / C);
            const std::vector<float> expected(padded.begin() + (align ? latency * C : 0),
                                              padded.end());

            const FilterPtr filter = NewFilter(taps, C);
            std::mt19937 pieces(23u);
            std::size_t read = 0;
            const FrameSource source = [&](float* samples, int64_t wanted) {
                const auto left = static_cast<int64_t>((x.size() - read) / C);
                const int64_t n = std::min({wanted, left, static_cast<int64_t>(1 + pieces() % 37)});
                std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(read), n * C, samples);
                read += static_cast<std::size_t>(n * C);
                return n;
            };
            std::vector<float> out;
            const FrameSink sink = [&](const float* samples, int64_t n) {
                out.insert(out.end(), samples, samples + n * C);
            };
            const int64_t written =
                FilterStream(filter.get(), source, sink, StreamShape{C, 16, latency, align});
            EXPECT_EQ(written, frames);
            ASSERT_EQ(out.size(), expected.size());
            if (!out.empty()) {
                EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
            }
        }
    }
}

}  // namespace
}  // namespace quenzel::cli
