// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The method tables: the direct form on the per-block step (and a pool's
// threads), the FFT filter and the partitioned filter, each on its own
// state behind the record.
#include <cstring>

#include "engine/filter_record.h"
#if QUENZEL_HAVE_FFT
#  include "engine/fft_filter.h"
#endif
#include "engine/parallel_block.h"
#include "engine/partitioned_filter.h"
#include "filter/kernel_paths.h"

namespace quenzel {
namespace {

// Samples in the direct form's history window: taps × channels, so 5 taps in stereo give 10. Both
// factors are widened first, so the product is not formed in 32 bits.
std::size_t SpanOf(const QuenzelFilter& f) {
    return static_cast<std::size_t>(f.state.tapCount) *
           static_cast<std::size_t>(f.state.parameters.Channels);
}

std::size_t ChannelsOf(const QuenzelFilter& f) {
    return static_cast<std::size_t>(f.state.parameters.Channels);
}

// The pool goes before the stage its threads work in. The null pool left behind is what sends
// DirectProcess back to its one-thread path.
void StopThreads(QuenzelFilter& f) noexcept {
    WorkerPool::Destroy(f.pool);
    f.pool = nullptr;
    f.stage = FloatArray{};
}

// ---- direct form ------------------------------------------------------------

void DirectProcess(QuenzelFilter& f, const float* input, float* output, std::size_t,
                   std::size_t samples) noexcept {
    FilterState& s = f.state;
    // A pool implies a stage: DirectSetThreads keeps neither without the other.
    if (f.pool == nullptr) {
        ApplyFilter(s, input, output, samples);
        return;
    }
    // A local copy, whose window FilterBlockParallel moves on as it saves the block's inputs.
    MovingHistory history = HistoryOf(s);
    FilterBlockParallel(*f.pool, SelectedConvolveKernel(), s.coefficients.data(), s.tapCount,
                        s.parameters.Channels, history, f.stage.data(), f.stage.size(), input,
                        output, samples);
    // Without this write-back the next block would be filtered against the window from before this
    // one.
    s.history = history.window;
}

void DirectReset(QuenzelFilter& f) noexcept {
    ClearHistory(f.state);
}

void DirectPrime(QuenzelFilter& f, const float* input, std::size_t frames) noexcept {
    // The window holds tapCount frames; its oldest is never read.
    const std::size_t span = SpanOf(f);
    // At most span − C, as `frames` is at most taps − 1, so the subtractions below cannot wrap.
    // With 4 taps in stereo the span is 8: 2 frames give 4 samples, zeros fill 0 to 3 and the
    // input 4 to 7.
    const std::size_t given = frames * ChannelsOf(f);
    float* history = f.state.historyStorage;
    // The window moves as blocks are filtered; priming puts it back at the start of its storage.
    f.state.history = history;
    std::memset(history, 0, (span - given) * sizeof(float));
    // With no frames `input` may be null, which memcpy does not allow even for zero bytes.
    if (given > 0) std::memcpy(history + (span - given), input, given * sizeof(float));
}

void DirectHistory(const QuenzelFilter& f, float* out) noexcept {
    const std::size_t C = ChannelsOf(f);
    // Skips the window's oldest frame: with 4 taps in stereo, 6 samples from the third on.
    std::memcpy(out, f.state.history + C, (SpanOf(f) - C) * sizeof(float));
}

// The history in f.state is not touched, so a change of threads does not break the stream. On any
// failure the filter is left on one thread.
void DirectSetThreads(QuenzelFilter& f, int32_t threads) noexcept {
    StopThreads(f);
    if (threads <= 1) return;
    // The span plus the larger of the span and 262144: 1000 taps in stereo need 264144 samples.
    f.stage = FloatArray::Zeros(ParallelStageSize(SpanOf(f)));
    if (f.stage.empty()) return;
    f.pool = WorkerPool::Create(threads);
    if (f.pool == nullptr) f.stage = FloatArray{};
}

void DirectFree(QuenzelFilter& f) noexcept {
    StopThreads(f);
}

// ---- FFT --------------------------------------------------------------------

#if QUENZEL_HAVE_FFT
void FftProcess(QuenzelFilter& f, const float* input, float* output, std::size_t frames,
                std::size_t) noexcept {
    ProcessFft(*f.fft, f.pool, input, output, frames);
}

void FftReset(QuenzelFilter& f) noexcept {
    ResetFft(*f.fft);
}

void FftPrime(QuenzelFilter& f, const float* input, std::size_t frames) noexcept {
    PrimeFft(*f.fft, input, frames);
}

void FftReadHistory(const QuenzelFilter& f, float* out) noexcept {
    FftHistory(*f.fft, out);
}

// The FFT filter's own buffers per thread; its history carries over.
void FftSetThreads(QuenzelFilter& f, int32_t threads) noexcept {
    StopThreads(f);
    // A refused request leaves the buffers as they were, perhaps sized for an earlier, larger
    // count, hence the call for one thread below.
    if (threads <= 1 || !PrepareFftThreads(*f.fft, threads)) {
        PrepareFftThreads(*f.fft, 1);
        return;
    }
    f.pool = WorkerPool::Create(threads);
    if (f.pool == nullptr) PrepareFftThreads(*f.fft, 1);
}

void FftFree(QuenzelFilter& f) noexcept {
    // Threads end before the filter whose buffers they share is destroyed.
    StopThreads(f);
    DestroyFftFilter(f.fft);
    f.fft = nullptr;
}
#endif

// ---- partitioned ------------------------------------------------------------

void PartitionedProcess(QuenzelFilter& f, const float* input, float* output, std::size_t frames,
                        std::size_t) noexcept {
    ProcessPartitioned(*f.partitioned, input, output, frames);
}

void PartitionedReset(QuenzelFilter& f) noexcept {
    ResetPartitioned(*f.partitioned);
}

void PartitionedPrime(QuenzelFilter& f, const float* input, std::size_t frames) noexcept {
    PrimePartitioned(*f.partitioned, input, frames);
}

void PartitionedReadHistory(const QuenzelFilter& f, float* out) noexcept {
    PartitionedHistory(*f.partitioned, out);
}

// Its work is per block, for real time: on the caller's thread alone.
void PartitionedSetThreads(QuenzelFilter&, int32_t) noexcept {}

// No pool to stop here, since PartitionedSetThreads never makes one.
void PartitionedFree(QuenzelFilter& f) noexcept {
    DestroyPartitionedFilter(f.partitioned);
    f.partitioned = nullptr;
}

}  // namespace

// Entries follow the field order of FilterMethods. Reset and free have the same signature, so
// swapping them would still compile. The header's extern declarations give these const tables
// external linkage.
const FilterMethods DirectMethods{DirectProcess, DirectReset,      DirectPrime,
                                  DirectHistory, DirectSetThreads, DirectFree};
#if QUENZEL_HAVE_FFT
const FilterMethods FftMethods{FftProcess,     FftReset,      FftPrime,
                               FftReadHistory, FftSetThreads, FftFree};
#endif
const FilterMethods PartitionedMethods{PartitionedProcess,    PartitionedReset,
                                       PartitionedPrime,      PartitionedReadHistory,
                                       PartitionedSetThreads, PartitionedFree};

}  // namespace quenzel
