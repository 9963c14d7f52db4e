// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "filter/filter_block.h"

#include <cstring>

namespace quenzel {

float* SaveBlockInput(MovingHistory& history, std::size_t span, const float* input,
                      std::size_t S) noexcept {
    float* window = history.window;
    if (S >= span) {
        // The block's last N·C samples, in a stretch the current window does
        // not touch: right behind it, or at the start of the storage once the
        // window has left that free (capacity ≥ 3 × span makes one of the two
        // fit).
        float* next = window >= history.storage + span ? history.storage : window + span;
        std::memcpy(next, input + (S - span), span * sizeof(float));
        return next;
    }
    // A short block is appended behind the window, which then moves on by S.
    // When the storage's end is near, the window goes back to the start
    // first: one move of N·C samples for every (capacity − N·C) / S blocks.
    if (static_cast<std::size_t>(window - history.storage) + span + S > history.capacity) {
        std::memmove(history.storage, window, span * sizeof(float));
        window = history.storage;
        history.window = window;
    }
    std::memcpy(window + span, input, S * sizeof(float));
    return window + S;
}

}  // namespace quenzel
