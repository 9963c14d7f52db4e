// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel_filter_keep_caller_denormal_mode: a plugin's filter computes in
// its host's flush-to-zero and denormals-are-zero modes, any other filter
// with gradual underflow whatever the caller's mode; both give the caller
// its MXCSR back, and with the modes off both give the exact bits.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstring>
#include <memory>
#include <vector>

#include "quenzel_engine.h"

namespace {

constexpr unsigned FlushBits = 0x8040u;  // FTZ and DAZ

struct Outcome {
    std::vector<float> out;
    unsigned mxcsrAfter;
};

// 256 frames of `input` through a 101-tap filter, with MXCSR set to `mode`.
Outcome Filter(const std::vector<float>& input, bool keep, unsigned mode) {
    const FilterParameters p{1, Lowpass, Hamming, 48000.0f, 5000.0f, 0.0f, 1.0f, 1600.0f};
    std::unique_ptr<QuenzelFilter, void (*)(QuenzelFilter*)> f(quenzel_filter_create(&p, nullptr),
                                                               quenzel_filter_free);
    quenzel_filter_keep_caller_denormal_mode(f.get(), keep ? 1 : 0);
    Outcome r{std::vector<float>(input.size()), 0};
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(mode);
    quenzel_filter_process(f.get(), input.data(), r.out.data(), input.size());
    r.mxcsrAfter = _mm_getcsr();
    _mm_setcsr(saved);
    return r;
}

TEST(CallerDenormalMode, KeptOnlyWhereAsked) {
    std::vector<float> tiny(256), normal(256);
    for (std::size_t i = 0; i < tiny.size(); ++i) {
        tiny[i] = (i % 3 == 0 ? 1.0f : -0.5f) * 5e-39f;  // below 2^-126
        normal[i] = static_cast<float>(i % 17) * 0.01f - 0.08f;
    }
    const unsigned plain = 0x1F80u, flushing = 0x1F80u | FlushBits;

    // Asked: the host's modes hold, so input below 2^-126 is read as zero.
    const Outcome kept = Filter(tiny, true, flushing);
    EXPECT_EQ(kept.mxcsrAfter & ~0x3Fu, flushing);
    for (const float y : kept.out) ASSERT_EQ(y, 0.0f);

    // Not asked: gradual underflow all the same, the exact output.
    const Outcome exact = Filter(tiny, false, plain);
    const Outcome forced = Filter(tiny, false, flushing);
    EXPECT_EQ(forced.mxcsrAfter & ~0x3Fu, flushing);
    EXPECT_EQ(std::memcmp(forced.out.data(), exact.out.data(), exact.out.size() * sizeof(float)),
              0);
    bool any = false;
    for (const float y : exact.out) any = any || y != 0.0f;
    EXPECT_TRUE(any) << "the exact output of this input is not silence";

    // With normal values and the modes off, kept or not, the same bits.
    const Outcome a = Filter(normal, true, plain), b = Filter(normal, false, plain);
    EXPECT_EQ(std::memcmp(a.out.data(), b.out.data(), a.out.size() * sizeof(float)), 0);
    // With the modes on and nothing below 2^-126 anywhere, too.
    const Outcome c = Filter(normal, true, flushing);
    EXPECT_EQ(std::memcmp(a.out.data(), c.out.data(), a.out.size() * sizeof(float)), 0);

    quenzel_filter_keep_caller_denormal_mode(nullptr, 1);  // NULL: nothing
}

// Outputs of `threads` threads over a block long enough to be split, in
// the caller's FTZ/DAZ mode kept.
std::vector<float> KeptOnThreads(const QuenzelFilter* proto, const std::vector<float>& input,
                                 int32_t threads) {
    std::unique_ptr<QuenzelFilter, void (*)(QuenzelFilter*)> f(
        quenzel_filter_create_with_taps(quenzel_filter_taps(proto), quenzel_filter_tap_count(proto),
                                        1, nullptr),
        quenzel_filter_free);
    quenzel_filter_set_threads(f.get(), threads);
    quenzel_filter_keep_caller_denormal_mode(f.get(), 1);
    std::vector<float> out(input.size());
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(0x1F80u | FlushBits);
    quenzel_filter_process(f.get(), input.data(), out.data(), input.size());
    _mm_setcsr(saved);
    return out;
}

// The pool's workers compute in the mode the caller's thread does, so a
// kept FTZ/DAZ gives bit for bit the outputs of one thread.
TEST(CallerDenormalMode, KeptOnEveryThreadOfAPool) {
    const FilterParameters p{1, Lowpass, Hamming, 48000.0f, 5000.0f, 0.0f, 1.0f, 1600.0f};
    std::unique_ptr<QuenzelFilter, void (*)(QuenzelFilter*)> proto(
        quenzel_filter_create(&p, nullptr), quenzel_filter_free);
    std::vector<float> tiny(65536);
    for (std::size_t i = 0; i < tiny.size(); ++i) tiny[i] = (i % 3 == 0 ? 1.0f : -0.5f) * 5e-39f;
    const std::vector<float> one = KeptOnThreads(proto.get(), tiny, 1);
    const std::vector<float> four = KeptOnThreads(proto.get(), tiny, 4);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        differing += std::memcmp(&one[i], &four[i], sizeof(float)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u) << differing << " of " << one.size()
                             << " outputs differ from one thread's";
}

}  // namespace
