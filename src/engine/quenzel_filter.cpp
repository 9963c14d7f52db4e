// The engine's C interface: each QuenzelFilter is one FilterState with
// storage of its own, filtered by the same per-block step as the host library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "design/default_parameters.h"
#include "design/judge.h"
#if QUENZEL_HAVE_FFT
#  include "engine/fft_filter.h"
#endif
#include "engine/parallel_block.h"
#include "engine/worker_pool.h"
#include "filter/kernel_paths.h"
#include "filter/stream.h"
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

    QuenzelFilter() = default;
    QuenzelFilter(const QuenzelFilter&) = delete;
    QuenzelFilter& operator=(const QuenzelFilter&) = delete;
    ~QuenzelFilter() {
        quenzel::WorkerPool::Destroy(pool);
#if QUENZEL_HAVE_FFT
        quenzel::DestroyFftFilter(fft);
#endif
    }
};

namespace quenzel {
namespace {

const char* const NoTapsMessage = "No taps given.\n\nCONDITION: taps != NULL";
const char* const TapsCountMessage = "Wrong number of taps specified.\n\nCONDITION: 1 <= Taps";
const char* const NonFiniteTapMessage = "Wrong tap value specified.\n\nCONDITION: every tap finite";
const char* const NoParametersMessage = "No parameters given.\n\nCONDITION: parameters != NULL";
#if !QUENZEL_HAVE_FFT
const char* const NoFftMessage = "The FFT method is not part of this build.\n\nCONDITION: built with FFTW";
#endif

QuenzelFilter* Fail(const char** message, const char* text) noexcept {
    if (message != nullptr) *message = text;
    return nullptr;
}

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
                     const char** message) noexcept {
    const std::size_t span = kernel.size() * static_cast<std::size_t>(parameters.Channels);
    QuenzelFilter* filter = NewRecord();
    if (filter == nullptr) return Fail(message, OutOfMemoryMessage);
    filter->historyStorage = FloatArray::Zeros(HistoryStorageFactor * span);
    if (filter->historyStorage.empty()) {
        DeleteRecord(filter);
        return Fail(message, OutOfMemoryMessage);
    }
    FilterState& s = filter->state;
    s.parameters = parameters;
    s.lastError = NoErrorMessage;
    s.historyStorage = filter->historyStorage.data();
    s.historyStorageCapacity = filter->historyStorage.size();
    InstallKernel(s, static_cast<FloatArray&&>(kernel));
    if (message != nullptr) *message = NoErrorMessage;
    return filter;
}

QuenzelFilter* FromVerdict(const FilterParameters& p, Verdict&& verdict,
                           const char** message) noexcept {
    if (!verdict.accepted()) return Fail(message, verdict.message);
    return Build(p, static_cast<FloatArray&&>(verdict.kernel), message);
}

// The message of the first check the caller's taps fail, or nullptr.
const char* RefusedTaps(const float* taps, int32_t tap_count, int32_t channels) noexcept {
    if (taps == nullptr) return NoTapsMessage;
    if (tap_count < 1) return TapsCountMessage;
    if (channels < 1) return ChannelsMessage;
    if (int64_t{tap_count} * channels > EngineHistoryLimit) return EngineHistoryBoundMessage;
    for (int32_t k = 0; k < tap_count; ++k)
        if (!std::isfinite(taps[k])) return NonFiniteTapMessage;
    return nullptr;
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
    if (parameters == nullptr) return Fail(message, NoParametersMessage);
    FloatingPointModeGuard fpMode;
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeParameters(p), message);
}

extern "C" QuenzelFilter* quenzel_filter_new_designed(const FilterParameters* parameters,
                                                      int32_t tap_count, float beta,
                                                      const char** message) noexcept {
    if (parameters == nullptr) return Fail(message, NoParametersMessage);
    FloatingPointModeGuard fpMode;
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeExplicitDesign(p, tap_count, beta), message);
}

extern "C" QuenzelFilter* quenzel_filter_new_with_taps(const float* taps, int32_t tap_count,
                                                       int32_t channels,
                                                       const char** message) noexcept {
    if (const char* refused = RefusedTaps(taps, tap_count, channels)) return Fail(message, refused);
    FloatArray kernel = FloatArray::CopyOf(taps, static_cast<std::size_t>(tap_count));
    if (kernel.empty()) return Fail(message, OutOfMemoryMessage);
    FilterParameters p{};
    p.Channels = channels;
    return Build(p, static_cast<FloatArray&&>(kernel), message);
}

extern "C" QuenzelFilter* quenzel_filter_new_fft(const float* taps, int32_t tap_count,
                                                 int32_t channels, const char** message) noexcept {
#if QUENZEL_HAVE_FFT
    QuenzelFilter* filter = quenzel_filter_new_with_taps(taps, tap_count, channels, message);
    if (filter == nullptr) return nullptr;
    FloatingPointModeGuard fpMode;
    filter->fft = CreateFftFilter(taps, tap_count, channels);
    if (filter->fft == nullptr) {
        DeleteRecord(filter);
        return Fail(message, OutOfMemoryMessage);
    }
    return filter;
#else
    (void)taps;
    (void)tap_count;
    (void)channels;
    return Fail(message, NoFftMessage);
#endif
}

extern "C" void quenzel_filter_free(QuenzelFilter* filter) noexcept {
    if (filter != nullptr) DeleteRecord(filter);
}

extern "C" void quenzel_filter_keep_caller_denormal_mode(QuenzelFilter* filter, int32_t keep) noexcept {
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
    MovingHistory history{s.historyStorage, s.historyStorageCapacity, s.history};
    FilterBlockParallel(*filter->pool, SelectedConvolveKernel(), s.coefficients.data(), s.tapCount,
                        s.parameters.Channels, history, filter->stage.data(), filter->stage.size(),
                        input, output, S);
    s.history = history.window;
}

extern "C" void quenzel_filter_set_threads(QuenzelFilter* filter, int32_t threads) noexcept {
    if (filter == nullptr) return;
    if (threads == 0) threads = WorkerPool::AvailableCores();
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
    if (filter->fft != nullptr) ResetFft(*filter->fft);
#endif
    ClearHistory(filter->state);
}

extern "C" void quenzel_filter_prime(QuenzelFilter* filter, const float* input,
                                     size_t frames) noexcept {
    if (filter == nullptr) return;
    const std::size_t span = SpanOf(*filter);
    const auto C = static_cast<std::size_t>(filter->state.parameters.Channels);
    if (frames > SIZE_MAX / sizeof(float) / C) return;  // no such buffer can exist
#if QUENZEL_HAVE_FFT
    if (filter->fft != nullptr) PrimeFft(*filter->fft, input, frames);
#endif
    const std::size_t given = input == nullptr ? 0 : std::min(frames, span / C) * C;
    float* history = filter->state.historyStorage;
    filter->state.history = history;
    std::memset(history, 0, (span - given) * sizeof(float));
    if (given > 0) std::memcpy(history + (span - given), input + (frames * C - given), given * sizeof(float));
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
