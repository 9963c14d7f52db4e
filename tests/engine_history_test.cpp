// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The stream state read back: a new filter primed with another's history
// continues its stream bit for bit, on every kernel path and thread count;
// an FFT filter to its method's accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "filter/kernel_paths.h"
#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;

// Shows that a running stream can move from one filter to another. One filter processes the whole
// signal; another processes only the head, History reads its state, and a third filter with the
// same taps is primed with that state and processes the tail. Head and tail joined must equal the
// uncut output, bit for bit for direct filters and within 1e-5 for FFT filters. Each Process call
// advances its filter's state, so every split needs new filters. Filters are held by FilterPtr and
// so are released through the engine's own free function.
struct FilterDeleter {
    void operator()(QuenzelFilter* f) const { quenzel_filter_free(f); }
};
using FilterPtr = std::unique_ptr<QuenzelFilter, FilterDeleter>;

std::vector<float> History(const QuenzelFilter* f) {
    // A null buffer with capacity 0 only asks for the count. Counts and capacities are in frames,
    // so the buffer needs that many times the channel count in floats.
    const int32_t frames = quenzel_filter_history(f, nullptr, 0);
    std::vector<float> h(static_cast<std::size_t>(frames) *
                         static_cast<std::size_t>(quenzel_filter_channels(f)));
    EXPECT_EQ(quenzel_filter_history(f, h.data(), frames), frames);
    return h;
}

// The output is sized from the filter's own channel count, so x must hold frames times that many
// interleaved samples.
std::vector<float> Process(QuenzelFilter* f, const float* x, std::size_t frames) {
    std::vector<float> y(frames * static_cast<std::size_t>(quenzel_filter_channels(f)));
    quenzel_filter_process(f, x, y.data(), frames);
    return y;
}

struct Design {
    FilterParameters parameters;
    std::size_t frames;  // of the stream; split in two at several points
};

// The frame counts are chosen so that half of each stream is well past the kernel length. The
// first design has 221 taps, as the tap-count table in tests/design_test.cpp lists, so its splits
// fall at 1, 73, 221 and 1500.
const Design Designs[] = {
    {Parameters(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f), 3000},
    {Parameters(2, Bandpass, Hamming, 48000.0f, 300.0f, 3400.0f, 1.0f, 400.0f), 9000},
    {Parameters(6, Highpass, Blackman, 96000.0f, 1000.0f, 0.0f, 1.0f, 2000.0f), 5000},
};

class HistoryOnEveryPath : public ::testing::TestWithParam<int32_t> {
protected:
    // A forced path stays in force beyond the filter at hand, so it is undone here; TearDown also
    // runs when an ASSERT leaves the test early.
    void TearDown() override { ResetConvolvePath(); }
};

TEST_P(HistoryOnEveryPath, PrimedFilterContinuesBitForBit) {
    const int32_t threads = GetParam();
    for (const KernelPath& path : KernelPaths()) {
        // A path that cannot be forced is skipped rather than failed, so a run covers only the
        // paths available to it.
        if (!ForceConvolvePath(path.path)) continue;
        for (const Design& d : Designs) {
            const auto C = static_cast<std::size_t>(d.parameters.Channels);
            const std::vector<float> x =
                testing::MixedSignal(d.frames * C, 7u + static_cast<uint32_t>(C));
            // The uncut stream is computed anew for each path and thread count, so head and tail
            // are compared with output made under the same settings.
            FilterPtr whole(quenzel_filter_create(&d.parameters, nullptr));
            ASSERT_NE(whole, nullptr);
            quenzel_filter_set_threads(whole.get(), threads);
            const std::vector<float> expected = Process(whole.get(), x.data(), d.frames);
            const int32_t N = quenzel_filter_tap_count(whole.get());
            // Split before the history fills, inside one history, and well past it.
            for (const std::size_t split : {std::size_t{1}, static_cast<std::size_t>(N / 3),
                                            static_cast<std::size_t>(N), d.frames / 2}) {
                FilterPtr first(quenzel_filter_create(&d.parameters, nullptr));
                quenzel_filter_set_threads(first.get(), threads);
                const std::vector<float> head = Process(first.get(), x.data(), split);
                const std::vector<float> state = History(first.get());
                ASSERT_EQ(state.size(), static_cast<std::size_t>(N - 1) * C);
                FilterPtr second(quenzel_filter_create(&d.parameters, nullptr));
                quenzel_filter_set_threads(second.get(), threads);
                // The whole state goes in, even when the split is shorter than the history. With
                // 221 taps and a split at 1, that is 219 frames of silence followed by one frame
                // of input, just what the first filter had before its next frame.
                quenzel_filter_prime(second.get(), state.data(), static_cast<std::size_t>(N - 1));
                std::vector<float> tail =
                    Process(second.get(), x.data() + split * C, d.frames - split);
                std::vector<float> joined = head;
                joined.insert(joined.end(), tail.begin(), tail.end());
                EXPECT_TRUE(testing::SameBits(joined, expected))
                    << path.name << ", " << threads << " threads, C " << C << ", split " << split
                    << ": " << testing::FirstDifference(expected, joined);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, HistoryOnEveryPath, ::testing::Values(1, 3));

// Five taps keep four past frames, which for two channels makes eight floats.
TEST(EngineHistory, OldestFirstSilenceAfterResetAndTooShortABuffer) {
    const float taps[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    FilterPtr f(quenzel_filter_create_with_taps(taps, 5, 2, nullptr));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(History(f.get()), std::vector<float>(8, 0.0f)) << "silence before any input";
    const float x[] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    Process(f.get(), x, 6);
    // Six frames went in and four are kept, so the first two frames, or four floats, are skipped.
    EXPECT_EQ(History(f.get()), std::vector<float>(x + 4, x + 12))
        << "the last four frames, oldest first";
    // Too small a buffer: the count, and nothing written.
    std::vector<float> small(8, 99.0f);
    EXPECT_EQ(quenzel_filter_history(f.get(), small.data(), 3), 4);
    EXPECT_EQ(small, std::vector<float>(8, 99.0f));
    // A block shorter than the history must shift it, not replace it: frame 3 drops out, 4 to 6
    // move up, and the new frame 1 comes last.
    Process(f.get(), x, 1);
    EXPECT_EQ(History(f.get()), (std::vector<float>{4, -4, 5, -5, 6, -6, 1, -1}))
        << "after a short block";
    quenzel_filter_reset(f.get());
    EXPECT_EQ(History(f.get()), std::vector<float>(8, 0.0f)) << "after a reset";
    // One tap keeps no history.
    FilterPtr one(quenzel_filter_create_with_taps(taps, 1, 3, nullptr));
    EXPECT_EQ(quenzel_filter_history(one.get(), nullptr, 0), 0);
    EXPECT_EQ(quenzel_filter_history(nullptr, small.data(), 8), 0);
}

#if QUENZEL_HAVE_FFT
TEST(EngineHistory, FftFilterContinuesToItsAccuracy) {
    // dF is zero because the tap count, 1001, is given outright in the next call and need not be
    // derived from it.
    const FilterParameters p = Parameters(2, Lowpass, Kaiser, 48000.0f, 2000.0f, 0.0f, 1.0f, 0.0f);
    FilterPtr design(quenzel_filter_create_designed(&p, 1001, 8.0f, nullptr));
    ASSERT_NE(design, nullptr);
    // These taps belong to design, which must therefore stay alive while the FFT filters below are
    // created from h.
    const float* h = quenzel_filter_taps(design.get());
    const std::size_t frames = 20000;
    const std::vector<float> x = testing::Uniform(frames * 2, 11);
    for (const int32_t threads : {1, 3}) {
        FilterPtr whole(quenzel_filter_create_fft(h, 1001, 2, nullptr));
        quenzel_filter_set_threads(whole.get(), threads);
        const std::vector<float> expected = Process(whole.get(), x.data(), frames);
        // One split falls before the 1000-frame history has filled, the other long after.
        for (const std::size_t split : {std::size_t{400}, std::size_t{12345}}) {
            FilterPtr first(quenzel_filter_create_fft(h, 1001, 2, nullptr));
            quenzel_filter_set_threads(first.get(), threads);
            std::vector<float> joined = Process(first.get(), x.data(), split);
            const std::vector<float> state = History(first.get());
            ASSERT_EQ(state.size(), 1000u * 2);
            // The FFT filter's history is the input itself, exactly.
            const std::size_t kept = std::min<std::size_t>(split, 1000);
            // Only frames that really came from the input are compared, counted from the end. At
            // split 400 those are the last 400 of the 1000, the 600 before them being silence; at
            // split 12345 all 1000 match the input from frame 11345 on.
            for (std::size_t i = 0; i < kept * 2; ++i)
                ASSERT_EQ(state[state.size() - kept * 2 + i], x[split * 2 - kept * 2 + i]) << i;
            FilterPtr second(quenzel_filter_create_fft(h, 1001, 2, nullptr));
            quenzel_filter_set_threads(second.get(), threads);
            quenzel_filter_prime(second.get(), state.data(), 1000);
            const std::vector<float> tail =
                Process(second.get(), x.data() + split * 2, frames - split);
            joined.insert(joined.end(), tail.begin(), tail.end());
            // The largest absolute difference over the joined stream is held to the limit, not an
            // average, so a fault confined to a few samples at the seam cannot be hidden by a long
            // stretch of good output.
            double worst = 0.0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                worst = std::max(worst, std::fabs(static_cast<double>(joined[i]) -
                                                  static_cast<double>(expected[i])));
            EXPECT_LT(worst, 1e-5) << threads << " threads, split " << split;
        }
    }
}
#endif

}  // namespace
}  // namespace quenzel
