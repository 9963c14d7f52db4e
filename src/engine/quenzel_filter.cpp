// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine's C interface: each QuenzelFilter is one FilterState with
// storage of its own, filtered by the same per-block step as the host library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "design/default_parameters.h"
#include "design/frequency_response.h"
#include "design/judge.h"
#include "design/names.h"
#include "design/status_message.h"
#include "design/window.h"
#if QUENZEL_HAVE_FFT
#  include "engine/fft_filter.h"
#endif
#include "engine/parallel_block.h"
#include "engine/partitioned_filter.h"
#include "engine/worker_pool.h"
#include "filter/filter_block.h"
#include "filter/kernel_paths.h"
#include "quenzel_engine.h"
#include "state/filter_state.h"
#include "state/fp_mode.h"

struct QuenzelFilter {
    quenzel::FilterState state{};
    quenzel::FloatArray historyStorage;
    // With more than one thread (quenzel_filter_set_threads): the pool and
    // the stage its blocks go through.
    quenzel::WorkerPool* pool = nullptr;
    quenzel::FloatArray stage;
    // quenzel_filter_keep_caller_denormal_mode: the caller's FTZ/DAZ stay on.
    bool callerDenormalMode = false;
#if QUENZEL_HAVE_FFT
    // Filters made by quenzel_filter_new_fft convolve through this instead.
    quenzel::FftFilter* fft = nullptr;
#endif
    // Filters made by quenzel_filter_new_partitioned convolve through this.
    quenzel::PartitionedFilter* partitioned = nullptr;

    QuenzelFilter() = default;
    QuenzelFilter(const QuenzelFilter&) = delete;
    QuenzelFilter& operator=(const QuenzelFilter&) = delete;
    ~QuenzelFilter() {
        quenzel::WorkerPool::Destroy(pool);
#if QUENZEL_HAVE_FFT
        quenzel::DestroyFftFilter(fft);
#endif
        quenzel::DestroyPartitionedFilter(partitioned);
    }
};

namespace quenzel {
namespace {

// Every constructor reports through both forms: a status and its text.
struct Outcome {
    QuenzelStatus* status;
    const char** message;

    QuenzelFilter* Fail(QuenzelStatus failure) const noexcept {
        Report(failure);
        return nullptr;
    }
    void Report(QuenzelStatus result) const noexcept {
        if (status != nullptr) *status = result;
        if (message != nullptr) *message = StatusMessage(result);
    }
};

// The record itself comes from the C allocator, as every array does (see
// float_array.cpp): nothing here may need operator new.
QuenzelFilter* NewRecord() noexcept {
    void* memory = std::malloc(sizeof(QuenzelFilter));
    return memory != nullptr ? ::new (memory) QuenzelFilter : nullptr;
}

void DeleteRecord(QuenzelFilter* filter) noexcept {
    filter->~QuenzelFilter();
    std::free(filter);
}

// A filter around an accepted kernel, its history storage sized to
// taps × channels.
QuenzelFilter* Build(const FilterParameters& parameters, FloatArray&& kernel,
                     const Outcome& outcome) noexcept {
    const std::size_t span = kernel.size() * static_cast<std::size_t>(parameters.Channels);
    QuenzelFilter* filter = NewRecord();
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    filter->historyStorage = FloatArray::Zeros(HistoryStorageFactor * span);
    if (filter->historyStorage.empty()) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    FilterState& s = filter->state;
    s.parameters = parameters;
    s.lastError = NoErrorMessage;
    s.historyStorage = filter->historyStorage.data();
    s.historyStorageCapacity = filter->historyStorage.size();
    InstallKernel(s, static_cast<FloatArray&&>(kernel));
    outcome.Report(QUENZEL_OK);
    return filter;
}

QuenzelFilter* FromVerdict(const FilterParameters& p, Verdict&& verdict,
                           const Outcome& outcome) noexcept {
    if (!verdict.accepted()) return outcome.Fail(verdict.status);
    return Build(p, static_cast<FloatArray&&>(verdict.kernel), outcome);
}

// The first check the caller's taps fail, or QUENZEL_OK.
QuenzelStatus RefusedTaps(const float* taps, int32_t tap_count, int32_t channels) noexcept {
    if (taps == nullptr) return QUENZEL_BAD_ARGUMENT;
    if (tap_count < 1) return QUENZEL_BAD_TAPS;
    if (channels < 1) return QUENZEL_BAD_CHANNELS;
    if (int64_t{tap_count} * channels > EngineHistoryLimit) return QUENZEL_TOO_LONG;
    for (int32_t k = 0; k < tap_count; ++k)
        if (!std::isfinite(taps[k])) return QUENZEL_BAD_TAPS;
    return QUENZEL_OK;
}

QuenzelFilter* NewFromSet(const FilterParameters* parameters, const Outcome& outcome) noexcept {
    if (parameters == nullptr) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeParameters(p), outcome);
}

QuenzelFilter* NewDesigned(const FilterParameters* parameters, int32_t tap_count, float beta,
                           const Outcome& outcome) noexcept {
    if (parameters == nullptr) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeExplicitDesign(p, tap_count, beta), outcome);
}

QuenzelFilter* NewWithTaps(const float* taps, int32_t tap_count, int32_t channels,
                           const Outcome& outcome) noexcept {
    if (const QuenzelStatus refused = RefusedTaps(taps, tap_count, channels))
        return outcome.Fail(refused);
    FloatArray kernel = FloatArray::CopyOf(taps, static_cast<std::size_t>(tap_count));
    if (kernel.empty()) return outcome.Fail(QUENZEL_NO_MEMORY);
    FilterParameters p{};
    p.Channels = channels;
    return Build(p, static_cast<FloatArray&&>(kernel), outcome);
}

// A filter record for a method with state of its own: the taps and the
// channel count, but no direct-form history.
QuenzelFilter* BuildWithoutHistory(const float* taps, int32_t tap_count,
                                   int32_t channels) noexcept {
    FloatArray kernel = FloatArray::CopyOf(taps, static_cast<std::size_t>(tap_count));
    if (kernel.empty()) return nullptr;
    QuenzelFilter* filter = NewRecord();
    if (filter == nullptr) return nullptr;
    FilterState& s = filter->state;
    s.parameters.Channels = channels;
    s.lastError = NoErrorMessage;
    s.coefficients = static_cast<FloatArray&&>(kernel);
    s.tapCount = tap_count;
    s.bypass = 0;
    s.history = nullptr;
    s.historyStorage = nullptr;
    s.historyStorageCapacity = 0;
    return filter;
}

QuenzelFilter* NewFft(const float* taps, int32_t tap_count, int32_t channels,
                      const Outcome& outcome) noexcept {
#if QUENZEL_HAVE_FFT
    if (const QuenzelStatus refused = RefusedTaps(taps, tap_count, channels))
        return outcome.Fail(refused);
    // The FFT filter keeps its own history: no direct-form storage.
    QuenzelFilter* filter = BuildWithoutHistory(taps, tap_count, channels);
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    FloatingPointModeGuard fpMode;
    filter->fft = CreateFftFilter(taps, tap_count, channels);
    if (filter->fft == nullptr) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    outcome.Report(QUENZEL_OK);
    return filter;
#else
    if (const QuenzelStatus refused = RefusedTaps(taps, tap_count, channels))
        return outcome.Fail(refused);
    return outcome.Fail(QUENZEL_UNSUPPORTED);
#endif
}

std::size_t SpanOf(const QuenzelFilter& f) {
    return static_cast<std::size_t>(f.state.tapCount) *
           static_cast<std::size_t>(f.state.parameters.Channels);
}

}  // namespace
}  // namespace quenzel

using namespace quenzel;

extern "C" QuenzelFilter* quenzel_filter_new(const FilterParameters* parameters,
                                             const char** message) noexcept {
    return NewFromSet(parameters, {nullptr, message});
}

extern "C" QuenzelFilter* quenzel_filter_create(const FilterParameters* parameters,
                                                QuenzelStatus* status) noexcept {
    return NewFromSet(parameters, {status, nullptr});
}

extern "C" QuenzelFilter* quenzel_filter_new_designed(const FilterParameters* parameters,
                                                      int32_t tap_count, float beta,
                                                      const char** message) noexcept {
    return NewDesigned(parameters, tap_count, beta, {nullptr, message});
}

extern "C" QuenzelFilter* quenzel_filter_create_designed(const FilterParameters* parameters,
                                                         int32_t tap_count, float beta,
                                                         QuenzelStatus* status) noexcept {
    return NewDesigned(parameters, tap_count, beta, {status, nullptr});
}

extern "C" QuenzelFilter* quenzel_filter_new_with_taps(const float* taps, int32_t tap_count,
                                                       int32_t channels,
                                                       const char** message) noexcept {
    return NewWithTaps(taps, tap_count, channels, {nullptr, message});
}

extern "C" QuenzelFilter* quenzel_filter_create_with_taps(const float* taps, int32_t tap_count,
                                                          int32_t channels,
                                                          QuenzelStatus* status) noexcept {
    return NewWithTaps(taps, tap_count, channels, {status, nullptr});
}

extern "C" QuenzelFilter* quenzel_filter_new_fft(const float* taps, int32_t tap_count,
                                                 int32_t channels, const char** message) noexcept {
    return NewFft(taps, tap_count, channels, {nullptr, message});
}

extern "C" QuenzelFilter* quenzel_filter_create_fft(const float* taps, int32_t tap_count,
                                                    int32_t channels,
                                                    QuenzelStatus* status) noexcept {
    return NewFft(taps, tap_count, channels, {status, nullptr});
}

extern "C" QuenzelStatus quenzel_judge(const FilterParameters* parameters,
                                       int32_t* tap_count) noexcept {
    if (parameters == nullptr) return QUENZEL_BAD_ARGUMENT;
    FloatingPointModeGuard fpMode;
    const Verdict verdict = JudgeParameters(*parameters);
    if (verdict.accepted() && tap_count != nullptr)
        *tap_count = static_cast<int32_t>(verdict.kernel.size());
    return verdict.status;
}

extern "C" QuenzelStatus quenzel_judge_designed(const FilterParameters* parameters,
                                                int32_t tap_count, float beta) noexcept {
    if (parameters == nullptr) return QUENZEL_BAD_ARGUMENT;
    FloatingPointModeGuard fpMode;
    return JudgeExplicitDesign(*parameters, tap_count, beta).status;
}

extern "C" const char* quenzel_window_name(int32_t window) noexcept {
    return WindowName(window);
}

extern "C" const char* quenzel_type_name(int32_t type) noexcept {
    return TypeName(type);
}

extern "C" int32_t quenzel_window_from_name(const char* name) noexcept {
    return WindowFromName(name);
}

extern "C" int32_t quenzel_type_from_name(const char* name) noexcept {
    return TypeFromName(name);
}

extern "C" float quenzel_window_tap_factor(int32_t window) noexcept {
    return window >= 0 && window < WindowCount ? TapFactor[window] : 0.0f;
}

extern "C" void quenzel_frequency_response(const float* taps, int32_t count, double fs,
                                           const double* hz, size_t n, double* magnitude,
                                           double* phase) noexcept {
    FrequencyResponse(taps, count, fs, hz, n, magnitude, phase);
}

extern "C" QuenzelFilter* quenzel_filter_new_partitioned(const float* taps, int32_t count,
                                                         int32_t channels, int32_t max_block,
                                                         QuenzelStatus* status) noexcept {
    const Outcome outcome{status, nullptr};
    if (const QuenzelStatus refused = RefusedTaps(taps, count, channels))
        return outcome.Fail(refused);
    if (max_block < 1) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    QuenzelFilter* filter = BuildWithoutHistory(taps, count, channels);
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    filter->partitioned = CreatePartitionedFilter(taps, count, channels, max_block);
    if (filter->partitioned == nullptr) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    outcome.Report(QUENZEL_OK);
    return filter;
}

extern "C" void quenzel_filter_free(QuenzelFilter* filter) noexcept {
    if (filter != nullptr) DeleteRecord(filter);
}

extern "C" void quenzel_filter_keep_caller_denormal_mode(QuenzelFilter* filter,
                                                         int32_t keep) noexcept {
    if (filter != nullptr) filter->callerDenormalMode = keep != 0;
}

extern "C" void quenzel_filter_process(QuenzelFilter* filter, const float* input, float* output,
                                       size_t frames) noexcept {
    if (filter == nullptr || input == nullptr || output == nullptr || frames == 0) return;
    const auto C = static_cast<std::size_t>(filter->state.parameters.Channels);
    std::size_t S = 0;
    // No such buffer can exist; tested without a division on every block.
    if (__builtin_mul_overflow(frames, C, &S) || S > SIZE_MAX / sizeof(float)) return;
    SseModeGuard fpMode(filter->callerDenormalMode ? SseModeGuard::DenormalModeBits : 0u);
    if (filter->partitioned != nullptr) {
        ProcessPartitioned(*filter->partitioned, input, output, frames);
        return;
    }
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) {
        ProcessFft(*filter->fft, filter->pool, input, output, frames);
        return;
    }
#endif
    if (filter->pool == nullptr) {
        ApplyFilter(filter->state, input, output, S);
        return;
    }
    FilterState& s = filter->state;
    MovingHistory history = HistoryOf(s);
    FilterBlockParallel(*filter->pool, SelectedConvolveKernel(), s.coefficients.data(), s.tapCount,
                        s.parameters.Channels, history, filter->stage.data(), filter->stage.size(),
                        input, output, S);
    s.history = history.window;
}

extern "C" void quenzel_filter_set_threads(QuenzelFilter* filter, int32_t threads) noexcept {
    if (filter == nullptr) return;
    // Its work is per block, for real time: on the caller's thread alone.
    if (filter->partitioned != nullptr) return;
    // More threads than cores only take turns on them: the cores are the bound.
    const int32_t cores = WorkerPool::AvailableCores();
    if (threads == 0 || threads > cores) threads = cores;
    WorkerPool::Destroy(filter->pool);
    filter->pool = nullptr;
    filter->stage = FloatArray{};
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) {
        // The FFT filter's own buffers per thread; the history carries over.
        if (threads <= 1 || !PrepareFftThreads(*filter->fft, threads)) {
            PrepareFftThreads(*filter->fft, 1);
            return;
        }
        filter->pool = WorkerPool::Create(threads);
        if (filter->pool == nullptr) PrepareFftThreads(*filter->fft, 1);
        return;
    }
#endif
    if (threads <= 1) return;
    // Threads or memory short: fewer threads, down to the caller's alone.
    filter->stage = FloatArray::Zeros(ParallelStageSize(SpanOf(*filter)));
    if (filter->stage.empty()) return;
    filter->pool = WorkerPool::Create(threads);
    if (filter->pool == nullptr) filter->stage = FloatArray{};
}

extern "C" int32_t quenzel_filter_threads(const QuenzelFilter* filter) noexcept {
    if (filter == nullptr) return 0;
    return filter->pool != nullptr ? filter->pool->Threads() : 1;
}

extern "C" void quenzel_filter_reset(QuenzelFilter* filter) noexcept {
    if (filter == nullptr) return;
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) {
        ResetFft(*filter->fft);
        return;
    }
#endif
    if (filter->partitioned != nullptr) {
        ResetPartitioned(*filter->partitioned);
        return;
    }
    ClearHistory(filter->state);
}

extern "C" void quenzel_filter_prime(QuenzelFilter* filter, const float* input,
                                     size_t frames) noexcept {
    if (filter == nullptr) return;
    const std::size_t span = SpanOf(*filter);
    const auto C = static_cast<std::size_t>(filter->state.parameters.Channels);
    if (frames > SIZE_MAX / sizeof(float) / C) return;  // no such buffer can exist
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) {
        PrimeFft(*filter->fft, input, frames);
        return;
    }
#endif
    if (filter->partitioned != nullptr) {
        PrimePartitioned(*filter->partitioned, input, frames);
        return;
    }
    const std::size_t given = input == nullptr ? 0 : std::min(frames, span / C) * C;
    float* history = filter->state.historyStorage;
    filter->state.history = history;
    std::memset(history, 0, (span - given) * sizeof(float));
    if (given > 0)
        std::memcpy(history + (span - given), input + (frames * C - given), given * sizeof(float));
}

extern "C" int32_t quenzel_filter_history(const QuenzelFilter* filter, float* out,
                                          int32_t frames) noexcept {
    if (filter == nullptr) return 0;
    const int32_t kept = filter->state.tapCount - 1;
    if (out == nullptr || frames < kept || kept == 0) return kept;
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) {
        FftHistory(*filter->fft, out);
        return kept;
    }
#endif
    if (filter->partitioned != nullptr) {
        PartitionedHistory(*filter->partitioned, out);
        return kept;
    }
    // The window holds tapCount frames; the oldest is never read again.
    const auto C = static_cast<std::size_t>(filter->state.parameters.Channels);
    std::memcpy(out, filter->state.history + C, static_cast<std::size_t>(kept) * C * sizeof(float));
    return kept;
}

extern "C" int32_t quenzel_filter_tap_count(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? filter->state.tapCount : 0;
}

extern "C" const float* quenzel_filter_taps(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? filter->state.coefficients.data() : nullptr;
}

extern "C" int32_t quenzel_filter_channels(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? filter->state.parameters.Channels : 0;
}

extern "C" int32_t quenzel_filter_latency(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? (filter->state.tapCount - 1) / 2 : 0;
}

extern "C" void quenzel_default_parameters(FilterParameters* parameters) noexcept {
    if (parameters != nullptr) *parameters = DefaultParameters();
}

extern "C" const char* quenzel_version(void) noexcept {
    return QUENZEL_VERSION_STRING;
}
