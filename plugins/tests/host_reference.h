// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the CLAP and VST3 test hosts compare the plugins against: a filter
// set, the test signal, and the engine's own output for that set.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quenzel_engine.h"

namespace host_reference {

struct Set {
    int type, window;
    float fc1, fc2, df, gain;
};

constexpr double Rate = 48000.0;
constexpr uint32_t FadeFrames = 960;  // 20 ms at 48 kHz

inline std::vector<float> Noise(std::size_t n, uint32_t seed) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

// The engine's output for `s` over the whole interleaved stream.
inline std::vector<float> Engine(const Set& s, int channels, const std::vector<float>& in,
                                 int32_t* latency = nullptr) {
    FilterParameters p{};
    p.FilterType = s.type;
    p.WindowType = s.window;
    p.Fs = static_cast<float>(Rate);
    p.Fc1 = s.fc1;
    p.Fc2 = s.fc2;
    p.dF = s.df;
    p.Gain = s.gain;
    p.Channels = channels;
    QuenzelFilter* f = quenzel_filter_create(&p, nullptr);
    EXPECT_NE(f, nullptr);
    std::vector<float> out(in.size());
    if (f == nullptr) return out;
    quenzel_filter_process(f, in.data(), out.data(),
                           in.size() / static_cast<std::size_t>(channels));
    if (latency != nullptr) *latency = quenzel_filter_latency(f);
    quenzel_filter_free(f);
    return out;
}

}  // namespace host_reference
