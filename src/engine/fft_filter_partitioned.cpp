// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT method without FFTW (a build with QUENZEL_FFTW off, such as the
// Python wheel): the partitioned convolver on the library's own real FFT,
// with its longest base block. The same linear convolution as the direct
// form and the FFTW build, for MIT-only binaries; it stays on the caller's
// thread, so a pool of threads leaves it as it is. As FFTW's overlap-save,
// each call's outputs follow from its input and the history alone: the
// convolver starts each call from the history, so a filter primed with
// another's history continues it with the very same bits.
#include <cstdlib>
#include <new>

#include "design/float_array.h"
#include "engine/fft_filter.h"
#include "engine/partitioned_filter.h"

namespace quenzel {

namespace {
// The longest block the partitioned convolver takes whole: its widest base
// (64 frames), the least overhead per output.
constexpr int32_t OfflineBlock = 64;
}  // namespace

class FftFilter {
public:
    PartitionedFilter* convolver = nullptr;
    std::size_t historyFrames = 0;
    FloatArray history;  // (N − 1) × C: the frames before the next call
};

FftFilter* CreateFftFilter(const float* taps, int32_t tapCount, int32_t channels) noexcept {
    void* memory = std::malloc(sizeof(FftFilter));
    if (memory == nullptr) return nullptr;
    auto* f = ::new (memory) FftFilter;
    f->convolver = CreatePartitionedFilter(taps, tapCount, channels, OfflineBlock);
    f->historyFrames = static_cast<std::size_t>(tapCount) - 1;
    f->history = FloatArray::Zeros(f->historyFrames * static_cast<std::size_t>(channels) + 1);
    if (f->convolver == nullptr || f->history.empty()) {
        DestroyFftFilter(f);
        return nullptr;
    }
    return f;
}

void DestroyFftFilter(FftFilter* filter) noexcept {
    if (filter == nullptr) return;
    DestroyPartitionedFilter(filter->convolver);
    filter->~FftFilter();
    std::free(filter);
}

// One thread's work: a pool would have nothing to do, so none is made
// (quenzel_filter_threads says 1).
bool PrepareFftThreads(FftFilter&, int32_t threads) noexcept {
    return threads <= 1;
}

void ProcessFft(FftFilter& filter, WorkerPool*, const float* input, float* output,
                std::size_t frames) noexcept {
    // Its partitions' alignment from the history alone, not from how the
    // stream was cut before.
    PartitionedHistory(*filter.convolver, filter.history.data());
    PrimePartitioned(*filter.convolver, filter.history.data(), filter.historyFrames);
    ProcessPartitioned(*filter.convolver, input, output, frames);
}

void ResetFft(FftFilter& filter) noexcept {
    ResetPartitioned(*filter.convolver);
}

void PrimeFft(FftFilter& filter, const float* input, std::size_t frames) noexcept {
    PrimePartitioned(*filter.convolver, input, frames);
}

void FftHistory(const FftFilter& filter, float* out) noexcept {
    PartitionedHistory(*filter.convolver, out);
}

}  // namespace quenzel
