/*
 * Brings float samples into the form the output file takes. SampleFormatOf sorts a libsndfile
 * format into one of three codings, and the coding decides which SampleEncoder method fits:
 * ToIntegers, built on Quantise, ToBounded or NotePeak. An encoder keeps its clip count, peak and
 * dither noise from block to block, so one must serve a whole stream.
 */
#include "sample_writer.h"

#include <sndfile.h>

#include <cmath>

namespace quenzel::cli {

SampleFormatInfo SampleFormatOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return {SampleCoding::Float, 0};
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return {SampleCoding::Integer, 8};
    case SF_FORMAT_PCM_16: return {SampleCoding::Integer, 16};
    case SF_FORMAT_PCM_24: return {SampleCoding::Integer, 24};
    case SF_FORMAT_PCM_32: return {SampleCoding::Integer, 32};
    default: return {SampleCoding::Bounded, 0};
    }
}

Quantised Quantise(float x, int bits, double ditherLsb) {
    // Scaling by a power of two is exact in double, and so is the rounding.
    const double full = std::ldexp(1.0, bits - 1);
    const double exact = static_cast<double>(x) * full;
    // NaN would pass both limit tests below, and converting it to an integer is undefined.
    if (std::isnan(exact)) return {0, true};
    const double undithered = std::nearbyint(exact);
    // Judged before dither, so noise at the edge does not count as clipping. With 16 bits, 1.0
    // gives 32768, is clipped and becomes 32767; -1.0 gives -32768 and fits.
    const bool clipped = undithered > full - 1.0 || undithered < -full;
    const double scaled = ditherLsb == 0.0 ? undithered : std::nearbyint(exact + ditherLsb);
    const double limited = scaled > full - 1.0 ? full - 1.0 : scaled < -full ? -full : scaled;
    const auto q = static_cast<int64_t>(limited);
    return {static_cast<int32_t>(q * (int64_t{1} << (32 - bits))), clipped};
}

SampleEncoder::SampleEncoder(SampleFormatInfo format, bool dither)
    : format_(format),
      dither_(dither && format.coding == SampleCoding::Integer && format.bits <= DitheredBits) {}

const std::vector<int32_t>& SampleEncoder::ToIntegers(const float* x, std::size_t count) {
    integers_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Quantised q = Quantise(x[i], format_.bits, dither_ ? noise_.Next() : 0.0);
        integers_[i] = q.value;
        clipped_ += q.clipped ? 1 : 0;
    }
    return integers_;
}

const std::vector<float>& SampleEncoder::ToBounded(const float* x, std::size_t count) {
    bounded_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float v = x[i];
        // Written as a negated range test so that NaN, which fails both comparisons, enters the
        // branch too.
        if (!(v >= -1.0f && v <= 1.0f)) {
            v = std::isnan(v) ? 0.0f : (v > 0.0f ? 1.0f : -1.0f);
            ++clipped_;
        }
        bounded_[i] = v;
    }
    return bounded_;
}

void SampleEncoder::NotePeak(const float* x, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(x[i]);
        // NaN compares false here and leaves the peak alone.
        if (magnitude > peak_) peak_ = magnitude;
    }
}

}  // namespace quenzel::cli
