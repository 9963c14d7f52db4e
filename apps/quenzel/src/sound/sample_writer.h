// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// How float samples become the output's sample format: clipping made
// explicit instead of left to the encoder, TPDF dither for short integers,
// and the peak of float output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/tpdf_dither.h"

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

// Quantise over a block, with the same results, in a loop the compiler
// vectorises: no libm call, no branch. `dither` holds one value per sample,
// or is null. Codes go to `out` left-aligned in its type (int16_t for up to
// 16 bits, int32_t otherwise). Returns the samples clipped.
template <class Code>
int64_t QuantiseBlock(const float* x, const float* dither, Code* out, std::size_t count, int bits);

// Integer output of this many bits or fewer is dithered unless told not to.
inline constexpr int DitheredBits = 16;

// Converts blocks for writing and counts the samples that had to be clipped
// (NaN included, written as 0).
class SampleEncoder {
public:
    SampleEncoder(SampleFormatInfo format, bool dither);

    SampleCoding coding() const { return format_.coding; }
    bool dithered() const { return dither_; }
    int bits() const { return format_.bits; }
    // For Integer output, left-aligned in 32 bits, or, for up to 16 bits, in 16.
    const std::vector<int32_t>& ToIntegers(const float* x, std::size_t count);
    const std::vector<int16_t>& ToShorts(const float* x, std::size_t count);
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
    // The dither for `count` samples, or null without dither.
    const float* Noise(std::size_t count);

    TpdfDither noise_;
    std::vector<float> ditherValues_;
    std::vector<int32_t> integers_;
    std::vector<int16_t> shorts_;
    std::vector<float> bounded_;
    int64_t clipped_ = 0;
    float peak_ = 0.0f;
};

}  // namespace quenzel::cli
