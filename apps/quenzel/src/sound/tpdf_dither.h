// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Triangular-PDF dither of ±1 LSB from a fixed seed: the same input gives the
// same file, run after run, whatever the block length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel::cli {

class TpdfDither {
public:
    // The difference of two uniform values in [0, 1): (-1, 1), triangular.
    double Next() {
        const double a = Uniform(state_);
        const double b = Uniform(state_);
        return a - b;
    }

    // The next `count` values, the same as `count` calls of Next(): the
    // sequence is cut into four pieces, each begun from the state the
    // generator reaches there (jumped to, not stepped through), and the four
    // run side by side, since one alone is a chain of dependent steps.
    void Fill(double* values, std::size_t count);

private:
    // xorshift64*: fast, and plenty for noise.
    static double Uniform(uint64_t& state) {
        state = Step(state);
        const uint64_t bits = (state * 0x2545F4914F6CDD1DULL) >> 11;
        return static_cast<double>(bits) * 0x1.0p-53;
    }
    static uint64_t Step(uint64_t s) {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s;
    }
    // The state `steps` steps on from `s`.
    static uint64_t Jump(uint64_t s, uint64_t steps);

    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace quenzel::cli
