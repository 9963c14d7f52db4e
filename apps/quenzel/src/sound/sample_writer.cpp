// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/sample_writer.h"

#include <sndfile.h>

#include <cmath>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace quenzel::cli {

// Converts float samples to what the output format stores and keeps count of the samples that had
// to be limited. SampleFormatOf sorts a format into integer, float or bounded coding;
// SampleEncoder then fills its own buffers through QuantiseBlock or ToBounded. The quantising rule
// is written three times, in Quantise, QuantiseOne and the SSE2 QuantiseTwo, and a change to one
// has to be made in the others.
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
    // A NaN is written as silence and counted as clipped.
    if (std::isnan(exact)) return {0, true};
    const double undithered = std::nearbyint(exact);
    // Judged before dither, so noise that pushes a loud sample over the edge is limited but not
    // counted. At 16 bits full is 32768: 1.0 gives 32768, above 32767, and is clipped; -1.0 gives
    // -32768 and is not.
    const bool clipped = undithered > full - 1.0 || undithered < -full;
    const double scaled = ditherLsb == 0.0 ? undithered : std::nearbyint(exact + ditherLsb);
    const double limited = scaled > full - 1.0 ? full - 1.0 : scaled < -full ? -full : scaled;
    const auto q = static_cast<int64_t>(limited);
    // The code goes to the top bits of the 32: at 16 bits, 32767 becomes 32767 * 65536 =
    // 2147418112. Multiplying in 64 bits avoids shifting a negative number.
    return {static_cast<int32_t>(q * (int64_t{1} << (32 - bits))), clipped};
}

namespace {

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in magnitude
// to the nearest integer, ties to even, as nearbyint does in the default
// mode. Values are limited to 2^40 first, far beyond any code, so that the
// trick holds; the clip test sees no difference.
constexpr double Round = 0x1.8p52;
constexpr double Far = 0x1p40;

// One sample, as the vector loop does it (and for the tail it leaves).
template <class Code>
bool QuantiseOne(float x, const float* dither, Code* out, double full, int shift) {
    const double top = full - 1.0;
    const double bottom = -full;
    double exact = static_cast<double>(x) * full;
    // Only a NaN differs from itself.
    const bool nan = !(exact == exact);
    exact = nan ? 0.0 : exact;
    exact = exact > Far ? Far : exact < -Far ? -Far : exact;
    // The sum and difference must be evaluated as written; a build that lets the compiler regroup
    // floating-point terms would cancel Round and lose the rounding.
    const double undithered = (exact + Round) - Round;
    double scaled = undithered;
    if (dither != nullptr)
        scaled = nan ? 0.0 : ((exact + static_cast<double>(*dither)) + Round) - Round;
    scaled = scaled > top ? top : scaled < bottom ? bottom : scaled;
    *out = static_cast<Code>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) << shift);
    return nan || undithered > top || undithered < bottom;
}

#if defined(__SSE2__)
// Two floats, widened to double.
inline __m128d LoadTwo(const float* from) {
    // Reads exactly eight bytes and needs no alignment, so it never touches memory past the second
    // float.
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(from))));
}

// Two samples in double: their clip mask (bit 0 and 1) and codes, right-aligned.
inline int QuantiseTwo(__m128d x, const float* dither, __m128d full, __m128d top, __m128d bottom,
                       __m128i* codes) {
    const __m128d round = _mm_set1_pd(Round);
    __m128d exact = _mm_mul_pd(x, full);
    // All ones in a lane that holds a number, all zeros in one that holds a NaN; used as a mask
    // here and again after dither.
    const __m128d ordered = _mm_cmpord_pd(exact, exact);
    exact = _mm_and_pd(exact, ordered);  // NaN becomes 0
    exact = _mm_max_pd(_mm_min_pd(exact, _mm_set1_pd(Far)), _mm_set1_pd(-Far));
    const __m128d undithered = _mm_sub_pd(_mm_add_pd(exact, round), round);
    // Looks for NaN in x, because exact has already had it replaced by 0.
    const __m128d clipped =
        _mm_or_pd(_mm_cmpunord_pd(x, x),
                  _mm_or_pd(_mm_cmpgt_pd(undithered, top), _mm_cmplt_pd(undithered, bottom)));
    __m128d scaled = undithered;
    if (dither != nullptr)
        scaled = _mm_and_pd(
            _mm_sub_pd(_mm_add_pd(_mm_add_pd(exact, LoadTwo(dither)), round), round), ordered);
    // Once limited, the values are whole and within 32 bits, so the truncating conversion changes
    // nothing.
    scaled = _mm_max_pd(_mm_min_pd(scaled, top), bottom);
    *codes = _mm_cvttpd_epi32(scaled);
    return _mm_movemask_pd(clipped);
}
#endif

}  // namespace

// Returns how many samples were clipped; dither may be null, else it holds count values in code
// steps. bits must be from 1 to the width of Code, or the shifts go wrong. For 24 bits in int32_t,
// full is 8388608 and shift is 8, so code 1 is stored as 256.
template <class Code>
int64_t QuantiseBlock(const float* x, const float* dither, Code* out, std::size_t count, int bits) {
    const int shift = static_cast<int>(8 * sizeof(Code)) - bits;
    const auto full = static_cast<double>(int64_t{1} << (bits - 1));
    int64_t clipped = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d fullV = _mm_set1_pd(full);
    const __m128d top = _mm_set1_pd(full - 1.0);
    const __m128d bottom = _mm_set1_pd(-full);
    const __m128i shiftV = _mm_cvtsi32_si128(shift);
    // Takes whole groups of four; the zero to three samples left over go through QuantiseOne
    // below, as does the whole block without SSE2.
    for (; i + 4 <= count; i += 4) {
        const __m128 four = _mm_loadu_ps(x + i);
        __m128i low;
        __m128i high;
        const int mask =
            QuantiseTwo(_mm_cvtps_pd(four), dither != nullptr ? dither + i : nullptr, fullV, top,
                        bottom, &low) |
            QuantiseTwo(_mm_cvtps_pd(_mm_movehl_ps(four, four)),
                        dither != nullptr ? dither + i + 2 : nullptr, fullV, top, bottom, &high)
                << 2;
        // The mask's four bits counted without a library call.
        clipped += (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1) + ((mask >> 3) & 1);
        // Each half holds its two codes in the low 64 bits; joining those restores sample order.
        const __m128i codes = _mm_sll_epi32(_mm_unpacklo_epi64(low, high), shiftV);
        if constexpr (sizeof(Code) == 2)
            // In range already: the saturating pack only narrows.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(codes, codes));
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), codes);
    }
#endif
    for (; i < count; ++i)
        clipped += QuantiseOne(x[i], dither != nullptr ? dither + i : nullptr, out + i, full, shift)
                       ? 1
                       : 0;
    return clipped;
}

// The template's body is in this file, so each Code type used elsewhere needs an instantiation
// here to link.
template int64_t QuantiseBlock(const float*, const float*, int16_t*, std::size_t, int);
template int64_t QuantiseBlock(const float*, const float*, int32_t*, std::size_t, int);

// A request for dither is dropped without a message for float or bounded output and above
// DitheredBits.
SampleEncoder::SampleEncoder(SampleFormatInfo format, bool dither)
    : format_(format),
      dither_(dither && format.coding == SampleCoding::Integer && format.bits <= DitheredBits) {}

// Null means no dither, as QuantiseBlock expects. The buffer is refilled on each call, so the
// pointer serves one block only.
const float* SampleEncoder::Noise(std::size_t count) {
    if (!dither_) return nullptr;
    ditherValues_.resize(count);
    noise_.Fill(ditherValues_.data(), count);
    return ditherValues_.data();
}

// Needs integer coding, since bits is 0 otherwise. The result is a member buffer that the next
// call overwrites.
const std::vector<int32_t>& SampleEncoder::ToIntegers(const float* x, std::size_t count) {
    integers_.resize(count);
    clipped_ += QuantiseBlock(x, Noise(count), integers_.data(), count, format_.bits);
    return integers_;
}

// As ToIntegers, for formats of at most 16 bits.
const std::vector<int16_t>& SampleEncoder::ToShorts(const float* x, std::size_t count) {
    shorts_.resize(count);
    clipped_ += QuantiseBlock(x, Noise(count), shorts_.data(), count, format_.bits);
    return shorts_;
}

const std::vector<float>& SampleEncoder::ToBounded(const float* x, std::size_t count) {
    bounded_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float v = x[i];
        // The negated test also catches NaN, which becomes 0. Exactly 1.0 passes here, though the
        // integer paths count it as clipped.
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
        // A NaN fails this comparison and leaves the peak as it was; an infinity is recorded.
        if (magnitude > peak_) peak_ = magnitude;
    }
}

}  // namespace quenzel::cli
