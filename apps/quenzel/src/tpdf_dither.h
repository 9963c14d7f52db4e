// Triangular-PDF dither of ±1 LSB from a fixed seed: the same input gives the
// same file, run after run, whatever the block length.
#pragma once

#include <cstdint>

namespace quenzel::cli {

class TpdfDither {
public:
    // The difference of two uniform values in [0, 1): (-1, 1), triangular.
    double Next() {
        const double a = Uniform();
        const double b = Uniform();
        return a - b;
    }

private:
    // xorshift64*: fast, and plenty for noise.
    double Uniform() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t bits = (state_ * 0x2545F4914F6CDD1DULL) >> 11;
        return static_cast<double>(bits) * 0x1.0p-53;
    }

    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace quenzel::cli
