// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a change at frame F of an offline render gives, as docs/plugins.md
// ("Changes without clicks") states it: the old set's output up to F; over
// the fade the two sets' outputs in step, the one of shorter latency delayed
// to the longer, each scaled from its own gain to the gain that ramps from
// the old set's to the new one's, mixed linearly; then the new set's output,
// still so delayed to the end of the block in which the fade ends (whose
// latency the host reads after it).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenzel::test {

struct SetOutput {
    const std::vector<float>& output;  // the set's output on the whole stream
    int32_t latency;
    float gain;
};

inline std::vector<float> OutputAroundAChange(const SetOutput& old, const SetOutput& now,
                                              int channels, uint32_t F, uint32_t fadeFrames,
                                              uint32_t block) {
    const std::vector<float>& before = old.output;
    const std::vector<float>& after = now.output;
    const int32_t beforeLatency = old.latency, afterLatency = now.latency;
    const auto C = static_cast<std::size_t>(channels);
    const int32_t longer = std::max(beforeLatency, afterLatency);
    const auto oldDelay = static_cast<std::size_t>(longer - beforeLatency);
    const auto newDelay = static_cast<std::size_t>(longer - afterLatency);
    const std::size_t delayEnds = ((F + fadeFrames - 1) / block + 1) * block;
    std::vector<float> want(before.size());
    for (std::size_t f = 0; f < before.size() / C; ++f)
        for (std::size_t c = 0; c < C; ++c) {
            float& y = want[f * C + c];
            if (f < F) {
                y = before[f * C + c];
            } else if (f < F + fadeFrames) {
                const float g = static_cast<float>(f - F + 1) / static_cast<float>(fadeFrames);
                const float gain = old.gain + (now.gain - old.gain) * g;
                const float o = before[(f - oldDelay) * C + c] * (gain / old.gain);
                const float n = after[(f - newDelay) * C + c] * (gain / now.gain);
                y = o * (1.0f - g) + n * g;
            } else {
                y = after[(f < delayEnds ? f - newDelay : f) * C + c];
            }
        }
    return want;
}

}  // namespace quenzel::test
