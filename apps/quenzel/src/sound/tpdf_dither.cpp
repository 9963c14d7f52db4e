// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/tpdf_dither.h"

#include <array>

namespace quenzel::cli {

namespace {

// A linear map on 64-bit states over GF(2), by the images of the unit vectors.
using Map = std::array<uint64_t, 64>;

uint64_t Apply(const Map& m, uint64_t v) {
    uint64_t image = 0;
    for (int bit = 0; bit < 64; ++bit)
        if ((v >> bit) & 1) image ^= m[static_cast<std::size_t>(bit)];
    return image;
}

// The generator's step is linear: 2^k steps are one map, for every k.
struct Powers {
    std::array<Map, 64> of{};
    explicit Powers(uint64_t (*step)(uint64_t)) {
        for (int bit = 0; bit < 64; ++bit)
            of[0][static_cast<std::size_t>(bit)] = step(uint64_t{1} << bit);
        for (std::size_t k = 1; k < of.size(); ++k)
            for (std::size_t bit = 0; bit < 64; ++bit)
                of[k][bit] = Apply(of[k - 1], of[k - 1][bit]);
    }
};

}  // namespace

uint64_t TpdfDither::Jump(uint64_t s, uint64_t steps) {
    static const Powers powers(&TpdfDither::Step);
    for (std::size_t k = 0; steps != 0; ++k, steps >>= 1)
        if (steps & 1) s = Apply(powers.of[k], s);
    return s;
}

void TpdfDither::Fill(double* values, std::size_t count) {
    constexpr std::size_t Lanes = 4;
    const std::size_t piece = count / Lanes;
    if (piece < 64) {
        for (std::size_t i = 0; i < count; ++i) values[i] = Next();
        return;
    }
    // Two steps per value.
    std::array<uint64_t, Lanes> lane{};
    lane[0] = state_;
    for (std::size_t j = 1; j < Lanes; ++j) lane[j] = Jump(lane[j - 1], 2 * piece);
    for (std::size_t i = 0; i < piece; ++i) {
        for (std::size_t j = 0; j < Lanes; ++j) {
            const double a = Uniform(lane[j]);
            const double b = Uniform(lane[j]);
            values[j * piece + i] = a - b;
        }
    }
    state_ = lane[Lanes - 1];
    for (std::size_t i = Lanes * piece; i < count; ++i) values[i] = Next();
}

}  // namespace quenzel::cli
