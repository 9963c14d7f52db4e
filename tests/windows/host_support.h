// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Helpers the host test programs share. They see the library only through
// its exports, so each carries its own copy of the plain loop to compare with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quenzel_engine.h"

namespace host {

inline std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float FromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Deterministic test signal in [-1, 1).
inline std::vector<float> Signal(std::size_t n, std::uint32_t seed) {
    std::vector<float> x(n);
    std::uint32_t s = seed;
    for (float& v : x) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<std::int32_t>(s)) * 0x1p-31f;
    }
    return x;
}

// The plain loop every output must equal: one float accumulator from +0,
// taps in order, each product and sum rounded to float; samples before the
// stream are zero.
inline std::vector<float> ReferenceFilter(const std::vector<float>& h, std::size_t C,
                                          const std::vector<float>& x) {
    std::vector<float> y(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        float acc = 0.0f;
        for (std::size_t k = 0; k < h.size(); ++k) {
            const std::size_t back = k * C;
            const float sample = back <= j ? x[j - back] : 0.0f;
            const float product = h[k] * sample;
            acc = acc + product;
        }
        y[j] = acc;
    }
    return y;
}

// What a host does with each library between loading and unloading it, in
// the load/unload cycle tests: with the host library, install a stereo
// Kaiser bandpass and filter a block; with the engine, make a filter, filter
// a block in place and free it (false when no filter was made).
inline void HostSessionWork(void (*set)(const FilterParameters*),
                            void (*apply)(float*, std::uint32_t)) {
    const FilterParameters p{2, Bandpass, Kaiser, 48000.0f, 300.0f, 3000.0f, 1.0f, 400.0f};
    set(&p);
    float block[256];
    for (int i = 0; i < 256; ++i) block[i] = static_cast<float>(i % 7) - 3.0f;
    apply(block, sizeof block);
}

inline bool EngineSessionWork(QuenzelFilter* (*create)(const FilterParameters*, const char**),
                              void (*process)(QuenzelFilter*, const float*, float*, std::size_t),
                              void (*destroy)(QuenzelFilter*)) {
    const FilterParameters p{2, Lowpass, Hann, 44100.0f, 5000.0f, 0.0f, 1.0f, 800.0f};
    QuenzelFilter* filter = create(&p, nullptr);
    if (filter == nullptr) return false;
    float block[256];
    for (int i = 0; i < 256; ++i) block[i] = static_cast<float>(i % 5) - 2.0f;
    process(filter, block, block, 128);
    destroy(filter);
    return true;
}

}  // namespace host
