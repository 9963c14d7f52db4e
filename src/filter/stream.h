// One step of a stream: a block filtered with a kernel, the history carried
// on. Everything it needs comes in as arguments; it owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/convolve_kernel.h"

namespace quenzel {

struct StreamBuffers {
    float* history;   // taps × channels samples, the input just before the block
    float* scratch;   // outputs of one piece when the block is filtered in place
    std::size_t scratchCapacity;
};

// Filters S samples of `input` into `output` with the N taps h over C
// interleaved channels, and advances the history. `output` may be `input`
// (then the block goes through `scratch` in pieces); any other overlap is not
// allowed. Allocates nothing; runs in the caller's floating-point mode.
void FilterBlock(ConvolveKernel convolve, const float* h, int32_t N, int32_t C,
                 const StreamBuffers& buffers, const float* input, float* output,
                 std::size_t S) noexcept;

}  // namespace quenzel
