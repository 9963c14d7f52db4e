// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Shared helpers for the unit tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "design/float_array.h"
#include "design/judge.h"
#include "design/window.h"
#include "filter/convolve_reference.h"
#include "filter/kernel_paths.h"
#include "host/host_filter.h"
#include "quenzel.h"

namespace quenzel::testing {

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

inline FilterParameters Parameters(int32_t channels, int32_t type, int32_t window, float fs,
                                   float fc1, float fc2, float gain, float dF) {
    FilterParameters p{};
    p.Channels = channels;
    p.FilterType = type;
    p.WindowType = window;
    p.Fs = fs;
    p.Fc1 = fc1;
    p.Fc2 = fc2;
    p.Gain = gain;
    p.dF = dF;
    return p;
}

// Bytes of `a` and `b` are identical (so signed zeros count), except that
// any NaN matches any NaN: which operand's payload an x86 add passes on
// depends on the operand order the compiler picked, which C++ leaves open.
inline bool SameBits(std::span<const float> a, std::span<const float> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (Bits(a[i]) != Bits(b[i])) return false;
    }
    return true;
}

// A library array as a vector, to compare and keep.
inline std::vector<float> Copy(const FloatArray& a) {
    return std::vector<float>(a.begin(), a.end());
}

// N window values, as the designers make them (none for N < 1).
inline std::vector<float> WindowOf(int32_t window, int32_t N, float beta) {
    return Copy(MakeWindow(window, N, beta));
}

// Ordinary samples, uniform in [-1, 1).
inline std::vector<float> Uniform(std::size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) s = uniform(rng);
    return v;
}

// Where two outputs first differ, as bit patterns.
inline std::string FirstDifference(const std::vector<float>& expected,
                                   const std::vector<float>& actual) {
    for (std::size_t j = 0; j < expected.size() && j < actual.size(); ++j) {
        if (Bits(expected[j]) != Bits(actual[j])) {
            char text[96];
            std::snprintf(text, sizeof text, "y[%zu]: expected 0x%08X, got 0x%08X", j,
                          Bits(expected[j]), Bits(actual[j]));
            return text;
        }
    }
    return expected.size() == actual.size() ? "none" : "sizes differ";
}

// The host library's history storage, all of it (the window moves in it).
inline std::span<float> HostHistory() {
    return {filterState.historyStorage, filterState.historyStorageCapacity};
}

// The whole stream filtered in one reference pass, starting from silence.
inline std::vector<float> FilterInOnePass(std::span<const float> h, int32_t C,
                                          const std::vector<float>& stream) {
    const std::vector<float> silence(h.size() * static_cast<std::size_t>(C), 0.0f);
    std::vector<float> y(stream.size());
    ConvolveReference(h.data(), static_cast<int32_t>(h.size()), C, silence.data(), stream.data(),
                      stream.size(), y.data());
    return y;
}

// Samples of all kinds the arithmetic must get right: ordinary values,
// signed zeros, subnormals, huge values; `special` adds infinities and NaN.
inline std::vector<float> MixedSignal(std::size_t n, uint32_t seed, bool special = false) {
    std::mt19937 rng(seed);  // its results are 32-bit
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) {
        switch (rng() % 16) {
        case 0: s = 0.0f; break;
        case 1: s = -0.0f; break;
        case 2:
            s = FromBits(1u + static_cast<uint32_t>(rng() % 0x7FFFFFu)) *
                (rng() % 2 ? 1.0f : -1.0f);
            break;
        case 3: s = uniform(rng) * 1e30f; break;
        case 4:
            if (special) {
                const float specials[] = {INFINITY, -INFINITY, NAN, FromBits(0xFFC12345u)};
                s = specials[rng() % 4];
                break;
            }
            [[fallthrough]];
        default: s = uniform(rng); break;
        }
    }
    return v;
}

// Puts the library into its load-time state again.
inline void ReloadLibrary() {
    InitialiseFilterState();
}

}  // namespace quenzel::testing
