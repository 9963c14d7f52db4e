// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Kaiser's formulas for a windowed-sinc design that reaches a stopband
// attenuation within a transition width: the tap count and β, as
// scipy.signal.kaiserord computes them, the count then made odd (the
// designers need a centre tap). In double precision, as every surface
// hands the attenuation over.
#pragma once

#include <cstdint>

#include "quenzel_engine.h"

namespace quenzel {

double KaiserBetaFor(double attenuationDb) noexcept;

// QUENZEL_OK with *tapCount and *beta set, or why not (see
// quenzel_kaiser_order); the outputs are untouched on failure.
QuenzelStatus KaiserOrderFor(double attenuationDb, double transitionHz, double sampleRate,
                             int32_t* tapCount, double* beta) noexcept;

}  // namespace quenzel
