// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Float samples into integer and bounded output formats: rounding, clipping
// and its count, dither, the peak of float output.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sound/sample_writer.h"
#include "sound/tpdf_dither.h"

namespace quenzel::cli {
namespace {

// Quantise returns its code left-aligned in 32 bits together with a clip flag, and the table fixes
// its rounding and its limits. The cases below build on that: the block version must agree with
// it, and SampleEncoder's codes, clip count and dither are checked against values worked out by
// hand.
TEST(Quantise, RoundsToNearestAndSaturatesAtTheCodeRange) {
    struct Case {
        float x;
        int bits;
        int32_t code;  // right-aligned
        bool clipped;
    };
    // A power of two, so multiples such as 2.5 * lsb16 are exact floats and the ties in the table
    // are true ties.
    const float lsb16 = 1.0f / 32768.0f;
    const Case cases[] = {
        {0.0f, 16, 0, false},
        {0.5f, 16, 16384, false},
        {-1.0f, 16, -32768, false},  // the most negative code exists
        {1.0f, 16, 32767, true},     // +1.0 does not
        {32767.0f * lsb16, 16, 32767, false},
        {2.5f * lsb16, 16, 2, false},  // ties to even
        {3.5f * lsb16, 16, 4, false},
        {-2.5f * lsb16, 16, -2, false},
        {1.7f, 16, 32767, true},
        {-1.0f - lsb16, 16, -32768, true},
        {0.25f, 24, 2097152, false},
        {1.0f, 24, 8388607, true},
        {-0.5f, 8, -64, false},
        {std::numeric_limits<float>::quiet_NaN(), 16, 0, true},
        {std::numeric_limits<float>::infinity(), 24, 8388607, true},
    };
    for (const Case& c : cases) {
        const Quantised q = Quantise(c.x, c.bits);
        // The shift brings the code back to the right: 0.5 at 16 bits is 16384 * 65536, and >> 16
        // gives 16384. The mask on the next line checks that the bits below the code are zero.
        EXPECT_EQ(q.value >> (32 - c.bits), c.code) << c.x << " at " << c.bits << " bits";
        EXPECT_EQ(q.value & ((1 << (32 - c.bits)) - 1), 0) << "left-aligned";
        EXPECT_EQ(q.clipped, c.clipped) << c.x << " at " << c.bits << " bits";
    }
}

// The block quantiser (vectorised) against Quantise, its scalar twin, on the
// edges that matter (ties, full scale, beyond it, NaN, infinities) and on
// noise, with and without dither, in both code widths; an odd length covers
// the tail the vector loop leaves.
template <class Code>
void ExpectBlockMatchesScalar(int bits, bool dithered) {
    // One code step at this width: 2^-15 for 16 bits, 2^-31 for 32. At 32 bits a float near 1
    // cannot hold so small a step, so 1 - lsb and -1 - lsb become exactly 1 and -1 there.
    const float lsb = std::ldexp(1.0f, 1 - bits);
    std::vector<float> x = {0.0f,
                            -0.0f,
                            0.5f * lsb,
                            1.5f * lsb,
                            -2.5f * lsb,
                            1.0f,
                            -1.0f,
                            1.0f - lsb,
                            -1.0f - lsb,
                            1.0f - 0.5f * lsb,
                            3.0f,
                            -7.0e30f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min()};
    // A fixed seed and unsigned wraparound give the same noise on each run, in [0, 1). Scaled to
    // [-1.2, 1.2) below, about one sample in six lies beyond full scale, so clipping is exercised
    // often.
    uint32_t state = 12345u;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state) / 4294967296.0;
    };
    while (x.size() < 1003) x.push_back(static_cast<float>(2.4 * next() - 1.2));
    std::vector<float> dither(x.size());
    // Every seventh dither value is exactly half a step, which puts samples that sit on a code
    // onto a tie: 0 + 0.5 at index 0, and 32767 - 0.5 at index 7 for 16 bits. Plain noise would
    // hardly ever land there.
    for (std::size_t i = 0; i < dither.size(); ++i)
        dither[i] =
            i % 7 == 0 ? (i % 2 == 0 ? 0.5f : -0.5f) : static_cast<float>(2.0 * next() - 1.0);

    std::vector<Code> codes(x.size());
    // A null dither pointer means no dither, matched by 0.0 in the scalar call.
    const int64_t clipped =
        QuantiseBlock(x.data(), dithered ? dither.data() : nullptr, codes.data(), x.size(), bits);
    int64_t expectedClipped = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Quantised q = Quantise(x[i], bits, dithered ? static_cast<double>(dither[i]) : 0.0);
        // Codes are left-aligned within their own type, so the shift depends on the size of Code
        // and not on bits. At 8 bits in an int16_t, -64 is expected as -64 * 256 = -16384; for
        // int32_t the shift is 0.
        const auto expected =
            static_cast<Code>(q.value >> (32 - 8 * static_cast<int>(sizeof(Code))));
        // A failure here leaves only this helper; the calling test goes on to the next width.
        ASSERT_EQ(codes[i], expected)
            << "x " << x[i] << ", " << bits << " bits, dither "
            << (dithered ? static_cast<double>(dither[i]) : 0.0) << ", sample " << i;
        expectedClipped += q.clipped ? 1 : 0;
    }
    EXPECT_EQ(clipped, expectedClipped) << bits << " bits";
}

// The pairs include codes that fill their type (16 in int16_t, 32 in int32_t) and codes that leave
// low bits to spare.
TEST(QuantiseBlock, GivesTheScalarTwinsCodesAndClipCount) {
    for (const bool dithered : {false, true}) {
        ExpectBlockMatchesScalar<int16_t>(8, dithered);
        ExpectBlockMatchesScalar<int16_t>(16, dithered);
        ExpectBlockMatchesScalar<int32_t>(16, dithered);
        ExpectBlockMatchesScalar<int32_t>(24, dithered);
        ExpectBlockMatchesScalar<int32_t>(32, dithered);
    }
}

// The dither filled a block at a time is the sequence of single values,
// whatever the lengths asked for in turn; and it is triangular noise of
// +-1 LSB: mean 0, variance 1/6.
TEST(TpdfDither, FillGivesTheValuesOfNextOneByOne) {
    // Both generators start in the same state and live through the whole loop, so each Fill must
    // resume exactly where the one before stopped. A count of 0 must use up no value.
    TpdfDither stepped;
    TpdfDither filled;
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{255}, std::size_t{256},
          std::size_t{257}, std::size_t{1000}, std::size_t{65539}}) {
        std::vector<float> values(count);
        filled.Fill(values.data(), count);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(values[i], stepped.Next()) << count << " at " << i;
    }
    // One more value from each shows that the last Fill did not run ahead of what it handed out.
    EXPECT_EQ(filled.Next(), stepped.Next());

    std::vector<float> noise(1 << 20);
    filled.Fill(noise.data(), noise.size());
    double sum = 0.0;
    double squares = 0.0;
    for (const float v : noise) {
        ASSERT_TRUE(v > -1.0f && v < 1.0f) << v;
        sum += static_cast<double>(v);
        squares += static_cast<double>(v) * static_cast<double>(v);
    }
    // With 2^20 values the mean strays by about 0.0004 (the root of 1/6 divided by 1024), so the
    // tolerance of 0.005 leaves ample room.
    const double mean = sum / static_cast<double>(noise.size());
    EXPECT_NEAR(mean, 0.0, 0.005);
    EXPECT_NEAR(squares / static_cast<double>(noise.size()) - mean * mean, 1.0 / 6.0, 0.003);
}

TEST(SampleEncoder, CountsEveryClippedSampleAcrossBlocks) {
    SampleEncoder pcm(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16), false);
    const float first[] = {0.1f, 1.5f, -0.9f, -2.0f};
    const float second[] = {1.0f, 0.0f};
    // 1.5 and -2.0 clip here and 1.0 clips in the second block, so a count of 3 shows that the
    // total carries over between calls.
    pcm.ToIntegers(first, 4);
    const auto& codes = pcm.ToIntegers(second, 2);
    EXPECT_EQ(codes[0] >> 16, 32767);
    EXPECT_EQ(pcm.clipped(), 3);

    // Bounded output stays float but is held to ±1. Exactly 1.0 passes uncounted, unlike in PCM,
    // while 1.25, -3.0 and NaN make the three clips. The exact values expected also show that no
    // dither is added, though it was asked for.
    SampleEncoder lossy(SampleFormatOf(SF_FORMAT_OGG | SF_FORMAT_VORBIS), true);
    ASSERT_EQ(lossy.coding(), SampleCoding::Bounded);
    const float x[] = {0.5f, 1.0f, 1.25f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    const auto& y = lossy.ToBounded(x, 5);
    EXPECT_EQ(y, (std::vector<float>{0.5f, 1.0f, 1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(lossy.clipped(), 3);
}

// Returns right-aligned codes, in a copy that can be shifted in place.
std::vector<int32_t> Codes(SampleEncoder& e, const std::vector<float>& x, int bits) {
    std::vector<int32_t> codes = e.ToIntegers(x.data(), x.size());
    for (int32_t& c : codes) c >>= (32 - bits);
    return codes;
}

TEST(SampleEncoder, DithersShortIntegersWithTriangularNoiseOfOneLsb) {
    struct Case {
        int format;
        bool asked;
        bool dithered;
    };
    // Dither needs both the request and a short integer format: 8 and 16 bits get it, 24 bits and
    // float do not.
    const Case cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, true, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, false},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, false},
    };
    // A constant a quarter LSB above a code: rounding alone gives the code
    // every time; dither spreads it over code - 1 … code + 1 with mean
    // code + 1/4.
    for (const Case& c : cases) {
        SampleEncoder e(SampleFormatOf(c.format), c.asked);
        EXPECT_EQ(e.dithered(), c.dithered) << std::hex << c.format;
    }
    SampleEncoder e(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16), true);
    const std::vector<float> x(100000, (1000.0f + 0.25f) / 32768.0f);
    const std::vector<int32_t> codes = Codes(e, x, 16);
    double sum = 0.0;
    int spread[3] = {0, 0, 0};
    for (const int32_t code : codes) {
        // These bounds also guard the index into spread, which has room for 999 to 1001 only.
        ASSERT_GE(code, 999);
        ASSERT_LE(code, 1001);
        ++spread[code - 999];
        sum += code;
    }
    // Dither keeps the quarter step on average: 1000 + 0.28125 - 0.03125 = 1000.25, where rounding
    // alone would give 1000.
    EXPECT_NEAR(sum / static_cast<double>(codes.size()), 1000.25, 0.01);
    // TPDF of ±1 LSB around 0.25: P(999) = 0.25²/2, P(1001) = 0.75²/2.
    EXPECT_NEAR(spread[0] / 1e5, 0.03125, 0.005);
    EXPECT_NEAR(spread[2] / 1e5, 0.28125, 0.01);
    EXPECT_EQ(e.clipped(), 0);

    // A fixed seed: the same samples give the same codes, whatever the blocks.
    SampleEncoder again(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16), true);
    std::vector<int32_t> inPieces;
    // 100000 is not a multiple of 777, so the last piece is a short one of 544 samples.
    for (std::size_t at = 0; at < x.size(); at += 777) {
        const std::size_t n = std::min<std::size_t>(777, x.size() - at);
        const auto& piece = again.ToIntegers(x.data() + at, n);
        for (const int32_t code : piece) inPieces.push_back(code >> 16);
    }
    EXPECT_EQ(inPieces, codes);

    // Full scale is not counted as clipped when only the dither goes beyond.
    SampleEncoder edge(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16), true);
    const std::vector<float> full(1000, -1.0f);
    // Dither above -1 and below 1 moves -32768 up to -32767 at most, and downwards the code
    // saturates. The count stays 0 because the sample itself is within range.
    for (const int32_t code : Codes(edge, full, 16)) EXPECT_LE(code, -32767);
    EXPECT_EQ(edge.clipped(), 0);
}

TEST(SampleEncoder, NotesThePeakOfFloatOutput) {
    SampleEncoder e(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT), true);
    const float x[] = {0.5f, -1.4125f, 1.25f};
    // The peak is the largest magnitude, here from a negative sample. Float output can hold values
    // beyond 1, so none count as clipped.
    e.NotePeak(x, 3);
    EXPECT_EQ(e.peak(), 1.4125f);
    EXPECT_EQ(e.clipped(), 0);
}

// The coding follows the sample type, not the container: double counts as Float, and u-law, though
// stored in a WAV, is Bounded like Vorbis.
TEST(SampleFormatOf, TellsFloatIntegerAndOtherCodings) {
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT).coding, SampleCoding::Float);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_AIFF | SF_FORMAT_DOUBLE).coding, SampleCoding::Float);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_FLAC | SF_FORMAT_PCM_24).bits, 24);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_U8).bits, 8);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_ULAW).coding, SampleCoding::Bounded);
}

}  // namespace
}  // namespace quenzel::cli
