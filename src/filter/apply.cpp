#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filter/apply.h"
#include "filter/convolve.h"
#include "state/filter_state.h"
#include "state/fp_mode.h"

namespace quenzel {

namespace {

// After a piece of S input samples the history must hold the N·C samples
// that precede the next one: the piece's last N·C samples, or for a short
// piece the last N·C − S of the old history followed by the whole piece.
void AdvanceHistory(float* history, std::size_t span, const float* x, std::size_t S) {
    if (S >= span) {
        std::memcpy(history, x + (S - span), span * sizeof(float));
        return;
    }
    std::memmove(history, history + S, (span - S) * sizeof(float));
    std::memcpy(history + (span - S), x, S * sizeof(float));
}

}  // namespace

void ApplyFilter(float* samples, std::size_t S) noexcept {
    FilterState& state = filterState;
    const int32_t N = state.tapCount;
    const int32_t C = state.parameters.Channels;
    const float* h = state.coefficients.data();
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    const ConvolveKernel convolve = SelectedConvolveKernel();

    // Blocks beyond the scratch buffer go through in consecutive pieces; the
    // history makes the seams exact, so the result equals one pass.
    for (std::size_t done = 0; done < S;) {
        const std::size_t piece = std::min<std::size_t>(S - done, ScratchCapacity);
        float* x = samples + done;
        convolve(h, N, C, state.history, x, piece, state.scratch);
        AdvanceHistory(state.history, span, x, piece);
        std::memcpy(x, state.scratch, piece * sizeof(float));
        done += piece;
    }
}

}  // namespace quenzel

extern "C" void fnApplyFilterCallback(float* samples, uint32_t length) noexcept {
    if (quenzel::filterState.bypass != 0 || samples == nullptr) return;
    quenzel::SseModeGuard fpMode;
    quenzel::ApplyFilter(samples, length / 4u);
}
