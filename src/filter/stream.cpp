#include "filter/stream.h"

#include <algorithm>
#include <cstring>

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

void FilterBlock(ConvolveKernel convolve, const float* h, int32_t N, int32_t C,
                 const StreamBuffers& buffers, const float* input, float* output,
                 std::size_t S) noexcept {
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    if (S == 0) return;
    if (input != output) {
        // The input stays intact, so the outputs go straight to their place.
        convolve(h, N, C, buffers.history, input, S, output);
        AdvanceHistory(buffers.history, span, input, S);
        return;
    }
    // In place: blocks beyond the scratch buffer go through in consecutive
    // pieces; the history makes the seams exact, so the result equals one pass.
    for (std::size_t done = 0; done < S;) {
        const std::size_t piece = std::min(S - done, buffers.scratchCapacity);
        float* x = output + done;
        convolve(h, N, C, buffers.history, x, piece, buffers.scratch);
        AdvanceHistory(buffers.history, span, x, piece);
        std::memcpy(x, buffers.scratch, piece * sizeof(float));
        done += piece;
    }
}

}  // namespace quenzel
