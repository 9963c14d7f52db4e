// How float samples become the output's sample format: clipping made
// explicit instead of left to the encoder, TPDF dither for short integers,
// and the peak of float output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tpdf_dither.h"

namespace quenzel::cli {

enum class SampleCoding {
    Float,    // float or double: written as they are, nothing clips
    Integer,  // linear PCM of `bits` bits: rounded to nearest, saturated
    Bounded,  // other codecs (companded, ADPCM, lossy): limited to [-1, 1]
};

struct SampleFormatInfo {
    SampleCoding coding;
    int bits;  // Integer only
};

// The coding of a libsndfile format's subtype.
SampleFormatInfo SampleFormatOf(int format);

// A float x of an integer format with b bits is the integer
// round(x · 2^(b-1) + d) saturated to [-2^(b-1), 2^(b-1) - 1], d the dither in
// LSBs: without dither the inverse of how libsndfile reads integer samples as
// floats (q / 2^(b-1)), so unfiltered samples survive exactly. Returned
// left-aligned in 32 bits, as sf_writef_int takes them. `clipped` says the
// undithered value lay outside the range.
struct Quantised {
    int32_t value;
    bool clipped;
};
Quantised Quantise(float x, int bits, double ditherLsb = 0.0);

// Integer output of this many bits or fewer is dithered unless told not to.
inline constexpr int DitheredBits = 16;

// Converts blocks for writing and counts the samples that had to be clipped
// (NaN included, written as 0).
class SampleEncoder {
public:
    SampleEncoder(SampleFormatInfo format, bool dither);

    SampleCoding coding() const { return format_.coding; }
    bool dithered() const { return dither_; }
    // For Integer output.
    const std::vector<int32_t>& ToIntegers(const float* x, std::size_t count);
    // For Bounded output.
    const std::vector<float>& ToBounded(const float* x, std::size_t count);
    // For Float output: passes the samples, noting their peak.
    void NotePeak(const float* x, std::size_t count);
    int64_t clipped() const { return clipped_; }
    // The largest |x| of Float output seen so far.
    float peak() const { return peak_; }

private:
    SampleFormatInfo format_;
    bool dither_;
    TpdfDither noise_;
    std::vector<int32_t> integers_;
    std::vector<float> bounded_;
    int64_t clipped_ = 0;
    float peak_ = 0.0f;
};

}  // namespace quenzel::cli
