// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A control set's kernel within the engine's limits rather than the host
// rule's 65536 samples: the hum notches at 192 kHz in stereo (52801 taps,
// 105602 samples) are sets a plugin must play.
#pragma once

#include <cstdint>

#include "quenzel_engine.h"

namespace quenzel::plugin {

// The longest kernel a plugin plays: the longest the minimum-phase design
// takes, and more than a 20 Hz transition needs at 192 kHz with every window
// (96001 taps for Kaiser).
inline constexpr int32_t MaxKernelTaps = QUENZEL_MAX_MINIMUM_PHASE_TAPS;

// Beyond this many samples (taps x channels) a kernel runs by the
// partitioned method whatever the controls chose: the host rule's bound,
// where the direct form stops being cheap enough for a live period.
inline constexpr int64_t ExactMethodSamples = QUENZEL_HISTORY_CAPACITY;

// The design of a host-rule request (the library's resolver) within the
// engine's limits: where the host rule finds the set too long, the same
// design by the host rule's tap count (the same taps, bit for bit, as the
// host rule gives where it accepts the set), up to MaxKernelTaps taps; the
// request then names that count. QUENZEL_OK with `design` filled, or the
// library's refusal.
QuenzelStatus ResolveSet(QuenzelDesignRequest& request, QuenzelDesign& design) noexcept;

// The host rule's tap count for a set the checks accepted, 0 when it is
// beyond MaxKernelTaps.
int32_t HostRuleTapCount(const FilterParameters& p) noexcept;

}  // namespace quenzel::plugin
