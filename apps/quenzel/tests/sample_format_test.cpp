// Float samples into integer and bounded output formats: rounding, clipping
// and its count.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>

#include "sample_writer.h"

namespace quenzel::cli {
namespace {

TEST(Quantise, RoundsToNearestAndSaturatesAtTheCodeRange) {
    struct Case {
        float x;
        int bits;
        int32_t code;  // right-aligned
        bool clipped;
    };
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
        EXPECT_EQ(q.value >> (32 - c.bits), c.code) << c.x << " at " << c.bits << " bits";
        EXPECT_EQ(q.value & ((1 << (32 - c.bits)) - 1), 0) << "left-aligned";
        EXPECT_EQ(q.clipped, c.clipped) << c.x << " at " << c.bits << " bits";
    }
}

TEST(SampleEncoder, CountsEveryClippedSampleAcrossBlocks) {
    SampleEncoder pcm(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const float first[] = {0.1f, 1.5f, -0.9f, -2.0f};
    const float second[] = {1.0f, 0.0f};
    pcm.ToIntegers(first, 4);
    const auto& codes = pcm.ToIntegers(second, 2);
    EXPECT_EQ(codes[0] >> 16, 32767);
    EXPECT_EQ(pcm.clipped(), 3);

    SampleEncoder lossy(SampleFormatOf(SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_EQ(lossy.coding(), SampleCoding::Bounded);
    const float x[] = {0.5f, 1.0f, 1.25f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
    const auto& y = lossy.ToBounded(x, 5);
    EXPECT_EQ(y, (std::vector<float>{0.5f, 1.0f, 1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(lossy.clipped(), 3);
}

TEST(SampleFormatOf, TellsFloatIntegerAndOtherCodings) {
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_FLOAT).coding, SampleCoding::Float);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_AIFF | SF_FORMAT_DOUBLE).coding, SampleCoding::Float);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_FLAC | SF_FORMAT_PCM_24).bits, 24);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_PCM_U8).bits, 8);
    EXPECT_EQ(SampleFormatOf(SF_FORMAT_WAV | SF_FORMAT_ULAW).coding, SampleCoding::Bounded);
}

}  // namespace
}  // namespace quenzel::cli
