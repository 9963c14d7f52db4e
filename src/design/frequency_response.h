// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The frequency response of a kernel, in double precision: for plots,
// advice and tests, never on the audio path.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

// H(f) = Σ h[k]·e^(−j2πfk/fs) at each of the n frequencies hz[i]: the linear
// magnitude and the principal phase in radians, either output optional.
// No taps (nullptr or count < 1) is the zero response.
void FrequencyResponse(const float* taps, int32_t count, double fs, const double* hz, std::size_t n,
                       double* magnitude, double* phase) noexcept;

}  // namespace quenzel
