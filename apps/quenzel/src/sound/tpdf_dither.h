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
    float Next() {
        const uint64_t at = count_++;
        return Value(Key(at >> 32), static_cast<uint32_t>(at));
    }

    // The next `count` values, the same as `count` calls of Next(). Each is
    // a hash of its place in the sequence, so that a block of them is one
    // loop without a chain of dependent steps, which the compiler vectorises.
    void Fill(float* values, std::size_t count);

private:
    // A 32-bit integer hash (Wellons' lowbias32): every input bit reaches
    // every output bit.
    static uint32_t Hash(uint32_t x) {
        x ^= x >> 16;
        x *= 0x21F0AAADu;
        x ^= x >> 15;
        x *= 0x735A2D97u;
        x ^= x >> 15;
        return x;
    }
    // The upper half of the place, mixed once per 2^32 values.
    static uint32_t Key(uint64_t upper) { return Hash(static_cast<uint32_t>(upper) ^ 0x9E3779B9u); }
    // Two uniform 16-bit values from one hash, their difference in LSB.
    static float Value(uint32_t key, uint32_t lower) {
        const uint32_t h = Hash(lower ^ key);
        const auto a = static_cast<int32_t>(h >> 16);
        const auto b = static_cast<int32_t>(h & 0xFFFFu);
        return static_cast<float>(a - b) * 0x1.0p-16f;
    }

    uint64_t count_ = 0;  // values given so far
};

}  // namespace quenzel::cli
