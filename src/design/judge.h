// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The one judge of a parameter set: the checks in their order, then the
// design, then what the design itself can still refuse. The host library,
// the engine and every tool built on them reach a kernel only through here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/float_array.h"
#include "design/status_message.h"
#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel {

// The host library's history: taps × Channels samples must fit in it.
inline constexpr int32_t HistoryCapacity = QUENZEL_HISTORY_CAPACITY;

// The Kaiser shape parameter every host-rule design is handed; the host
// cannot set it.
inline constexpr float KaiserBeta = QUENZEL_KAISER_BETA;

// The largest β an explicit design takes: I0(β) stays well inside the float
// range, so the window's edge values 1/I0(β) are normal numbers and every
// kernel normalises. Beyond about 91, I0(β) overflows.
inline constexpr float MaxKaiserBeta = QUENZEL_MAX_KAISER_BETA;

// An engine filter's history is sized to its taps × channels; this bounds
// it at 64 MiB. A direct-form filter that long is already far beyond real
// use, and every index the kernels form stays well inside 32 bits.
inline constexpr int64_t EngineHistoryLimit = QUENZEL_MAX_FILTER_SAMPLES;

// The texts of the statuses the design layer and its callers name
// (status_message.cpp): constant-initialised, so readable at load time.
extern const char* const NoErrorMessage;
extern const char* const ChannelsMessage;
extern const char* const HistoryBoundMessage;
extern const char* const UnnormalisableMessage;
extern const char* const OutOfMemoryMessage;

// A verdict: `message` is nullptr for an accepted set, whose kernel is then
// non-empty; a rejected set has the message of its first failure and no kernel.
struct Verdict {
    QuenzelStatus status = QUENZEL_OK;
    const char* message = nullptr;
    FloatArray kernel;
    bool accepted() const noexcept { return status == QUENZEL_OK; }
};

// The first check `p` fails, or QUENZEL_OK when the set can be designed and
// its taps × Channels fit the history.
QuenzelStatus FirstFailedCheck(const FilterParameters& p) noexcept;

// The same checks but the one on dF and the history's bound: what an
// explicit design (which does not read dF) is judged by first.
QuenzelStatus FirstFailedCheckBesidesDf(const FilterParameters& p) noexcept;

// The host's rule: the checks, then the designer FilterType selects with the
// tap count estimated from dF and β = KaiserBeta, then finiteness.
// Runs in whatever floating-point mode the caller set.
Verdict JudgeParameters(const FilterParameters& p) noexcept;

// Storage a caller keeps so that kernels can be designed without allocating:
// room for `capacity` taps and as many window values.
struct KernelStorage {
    float* taps;
    float* window;
    std::size_t capacity;
};

// The host's rule into the caller's storage, allocating nothing (for a
// plugin that designs on its audio thread): QUENZEL_OK for an accepted set,
// whose N taps are then in storage.taps and N in *tapCount; otherwise the
// first failure (QUENZEL_TOO_LONG also when N exceeds the capacity), with the
// storage overwritten and *tapCount left alone.
QuenzelStatus JudgeParametersInto(const FilterParameters& p, const KernelStorage& storage,
                                  int32_t* tapCount) noexcept;

// File work: the same checks but the one on dF (which does not enter), an
// odd tapCount ≥ 1 whose taps × Channels fit EngineHistoryLimit, for the
// Kaiser window 0 ≤ β ≤ MaxKaiserBeta, then the same designers and finiteness.
Verdict JudgeExplicitDesign(const FilterParameters& p, int32_t tapCount, float beta) noexcept;

}  // namespace quenzel
