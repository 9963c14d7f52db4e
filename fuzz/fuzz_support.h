// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What both fuzz targets share: a fresh load of the library for every input,
// an independent model of the filtered stream, and bit-level comparisons.
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "design/default_parameters.h"
#include "design/judge.h"
#include "filter/convolve_reference.h"
#include "filter/kernel_paths.h"
#include "host/host_filter.h"
#include "quenzel.h"
#include "quenzel_engine.h"

// For the fuzzer's own loops over every sample: coverage feedback from them
// says nothing about the library, and tracing their compares and checking
// their accesses and index arithmetic would make them most of each run's
// time (the checks also keep the model's loop from being vectorised).
#define QUENZEL_FUZZ_PLAIN_LOOP __attribute__((no_sanitize("coverage", "address", "undefined")))

namespace quenzel::fuzz {

// A property does not hold: say which, and abort so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, long long a = 0, long long b = 0) {
    std::fprintf(stderr, "\nPROPERTY VIOLATED: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

inline void Require(bool holds, const char* what, long long a = 0, long long b = 0) {
    if (!holds) Fail(what, a, b);
}

inline uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline float FromBits(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// memcmp that also takes empty ranges, whose pointers may be null.
inline bool SameBytes(const void* a, const void* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// Two outputs agree when their bits do. Two NaNs agree whatever their
// payloads: which operand's payload survives an addition is an instruction
// detail, not part of the arithmetic being checked.
inline bool SameOutput(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// The state the library has right after it is loaded into a fresh process:
// FilterState all zero, then the load-time initialisation.
inline void LoadLibraryAfresh() {
    FilterState& s = filterState;
    s.lastError = nullptr;
    s.parameters = FilterParameters{};
    s.tapCount = 0;
    s.bypass = 0;
    s.coefficients = FloatArray{};
    s.history = s.historyStorage;
    std::memset(s.historyStorage, 0, s.historyStorageCapacity * sizeof(float));
    ResetConvolvePath();
    InitialiseFilterState();
}

// The filtered stream as the plain loop defines it, kept apart from the
// library's code: the stream is the carried-over input followed by the block,
// joined into one buffer, and every output is one accumulator fed in tap
// order. The history is simply the stream's last N·C input samples.
class StreamModel {
public:
    void Restart(const FloatArray& h, int32_t C) { Restart(h.data(), h.size(), C); }
    void Restart(const float* h, std::size_t N, int32_t C) {
        h_.assign(h, h + N);
        C_ = static_cast<std::size_t>(C);
        history_.assign(h_.size() * C_, 0.0f);
    }

    // The history as if the S samples at x had just been filtered.
    void Prime(const float* x, std::size_t S) {
        const std::size_t span = history_.size();
        const std::size_t given = std::min(S, span);
        std::fill(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(given), 0.0f);
        if (given > 0)
            std::memcpy(history_.data() + (span - given), x + (S - given), given * sizeof(float));
    }

    // Filters S samples of x into y and carries the input over.
    void Filter(const float* x, std::size_t S, float* y) {
        const std::size_t span = history_.size();
        stream_.resize(span + S);
        std::copy(history_.begin(), history_.end(), stream_.begin());
        if (S > 0) std::memcpy(stream_.data() + span, x, S * sizeof(float));
        Convolve(h_.data(), h_.size(), C_, stream_.data() + span, S, y);
        std::copy(stream_.end() - static_cast<std::ptrdiff_t>(span), stream_.end(),
                  history_.begin());
    }

    // stream[-1], stream[-2], ... are the samples before the block. Sixteen
    // outputs are worked on side by side, each in its own accumulator that
    // takes its products in tap order, so every output is still the plain
    // loop's; only the speed differs.
    QUENZEL_FUZZ_PLAIN_LOOP static void Convolve(const float* h, std::size_t N, std::size_t C,
                                                 const float* stream, std::size_t S, float* y) {
        constexpr std::size_t Side = 16;
        std::size_t j = 0;
        for (; j + Side <= S; j += Side) {
            float sum[Side] = {};
            for (std::size_t k = 0; k < N; ++k) {
                const float hk = h[k];
                const float* input = stream + j - static_cast<std::ptrdiff_t>(k * C);
                for (std::size_t t = 0; t < Side; ++t) {
                    const float product = hk * input[t];
                    sum[t] = sum[t] + product;
                }
            }
            for (std::size_t t = 0; t < Side; ++t) y[j + t] = sum[t];
        }
        for (; j < S; ++j) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < N; ++k) {
                const float product = h[k] * (stream + j)[-static_cast<std::ptrdiff_t>(k * C)];
                sum = sum + product;
            }
            y[j] = sum;
        }
    }

    const std::vector<float>& history() const { return history_; }
    std::size_t taps() const { return h_.size(); }

private:
    std::vector<float> h_;
    std::size_t C_ = 1;
    std::vector<float> history_;
    std::vector<float> stream_;
};

// The first j < n at which the outputs disagree, or n.
QUENZEL_FUZZ_PLAIN_LOOP inline std::size_t FirstMismatch(const float* got, const float* expected,
                                                         std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
        if (!SameOutput(got[j], expected[j])) return j;
    return n;
}

// The library's history must hold exactly the model's carried-over samples.
inline void RequireHistoryMatches(const StreamModel& model) {
    const std::vector<float>& expected = model.history();
    Require(SameBytes(filterState.history, expected.data(), expected.size() * sizeof(float)),
            "history differs from the input samples that precede the next block",
            static_cast<long long>(expected.size()));
}

// Host floating-point modes the library must neither depend on nor leak:
// MXCSR values with flush-to-zero, denormals-are-zero, other roundings,
// unmasked exceptions and sticky flags set.
inline unsigned int HostMxcsr(uint32_t selector) {
    static constexpr unsigned int Modes[] = {
        0x1F80u,            // the default
        0x9FC0u,            // FTZ and DAZ
        0x3F80u,            // round toward zero
        0x5F80u,            // round toward -inf
        0x1F80u | 0x003Fu,  // every sticky flag set
        0x0000u,            // every exception unmasked, round to nearest
        0xDD80u,            // FTZ, round up, divide-by-zero exceptions unmasked
    };
    return Modes[selector % (sizeof Modes / sizeof Modes[0])];
}

// Runs one library call with the host's MXCSR in place and checks that the
// call hands it back unchanged.
template <class Call>
inline void WithHostMxcsr(unsigned int mxcsr, Call&& call) {
    _mm_setcsr(mxcsr);
    call();
    const unsigned int after = _mm_getcsr();
    _mm_setcsr(0x1F80u);
    Require(after == mxcsr, "the caller's MXCSR was not restored", mxcsr, after);
}

// A small, fixed generator, so an input always produces the same samples.
class SampleGenerator {
public:
    explicit SampleGenerator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1u) {}
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 32);
    }
    // Uniform in [-1, 1): 24 random bits, exactly representable.
    float Modest() {
        return static_cast<float>(static_cast<int32_t>(Next() >> 8) - (1 << 23)) * 0x1p-23f;
    }

private:
    uint64_t state_;
};

inline uint64_t HashBytes(const uint8_t* p, std::size_t n, uint64_t h = 0xCBF29CE484222325ull) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// The fuzzer's bytes, read front to back; past the end every read is 0.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t U16() {
        const uint8_t lo = Byte();
        return static_cast<uint16_t>(lo | Byte() << 8);
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | uint32_t{U16()} << 16;
    }
    // Up to n bytes from the input, fewer when it ends first.
    std::size_t Take(uint8_t* out, std::size_t n) {
        const std::size_t k = std::min(n, size_ - std::min(pos_, size_));
        if (k > 0) std::memcpy(out, data_ + pos_, k);
        pos_ += k;
        return k;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The input's first byte picks the kernel every block of the run goes
// through: 0 the dispatched one, 1, 2, … that entry of the path table.
inline void ChooseKernelPath(Input& in) {
    const auto paths = KernelPaths();
    const std::size_t path = in.Byte() % (paths.size() + 1);
    if (path > 0) ForceConvolvePath(paths[path - 1].path);
}

// A record that usually passes the checks, so the fuzzer spends its time
// filtering with kernels of every type, window and length.
inline FilterParameters DecodeCompact(Input& in) {
    static constexpr float Rates[8] = {8000.0f,  22050.0f,  44100.0f, 48000.0f,
                                       96000.0f, 192000.0f, 1000.0f,  11025.0f};
    static constexpr int32_t WideChannels[4] = {16, 64, 255, 1024};
    const uint8_t channels = in.Byte();
    const uint8_t kind = in.Byte();
    const uint8_t rate = in.Byte();
    const uint8_t fc1 = in.Byte();
    const uint8_t fc2 = in.Byte();
    const uint8_t df = in.Byte();
    const uint8_t gain = in.Byte();
    FilterParameters p{};
    p.Channels = channels < 252 ? 1 + channels % 8 : WideChannels[channels - 252];
    p.FilterType = kind % QUENZEL_TYPE_COUNT;
    p.WindowType = (kind / QUENZEL_TYPE_COUNT) % QUENZEL_WINDOW_COUNT;
    p.Fs = Rates[rate % 8];
    const float half = p.Fs * 0.5f;
    p.Fc1 = half * static_cast<float>(fc1) / 255.0f;
    p.Fc2 = half * static_cast<float>(fc2) / 255.0f;
    // From a 2-tap-wide transition down to one a few thousand taps wide.
    p.dF = std::max(20.0f, half / static_cast<float>(1 + df));
    static constexpr float Gains[4] = {1.0f, 0.5f, 4.0f, 1e-3f};
    p.Gain = Gains[gain % 4];
    return p;
}

}  // namespace quenzel::fuzz
