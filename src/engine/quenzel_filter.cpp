// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine's C interface: the constructors, and the one dispatcher every
// call on a filter goes through (arguments checked, the floating-point mode
// set, then the filter's method; filter_record.h). A direct-form filter is
// one FilterState with storage of its own, filtered by the same per-block
// step as the host library.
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
#include "engine/filter_record.h"
#include "engine/partitioned_filter.h"
#include "engine/worker_pool.h"
#include "filter/filter_block.h"
#include "quenzel_engine.h"
#include "state/filter_state.h"
#include "state/fp_mode.h"

namespace quenzel {
namespace {

// Every constructor reports through both forms: a status and its text.
struct Outcome {
    // Either pointer may be null: the entry points that take a message pass a null status and
    // those that take a status pass a null message. Report skips whichever is null.
    QuenzelStatus* status;
    const char** message;

    // Returns the null filter itself, so a constructor can report and leave in one statement. It
    // frees nothing: a record already built must go through DeleteRecord first.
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
    // The null test has to come before the placement new, which constructs in whatever memory it
    // is given and allocates nothing itself.
    void* memory = std::malloc(sizeof(QuenzelFilter));
    return memory != nullptr ? ::new (memory) QuenzelFilter : nullptr;
}

// Needs a non-null filter. It also serves constructors that fail halfway: their record has no
// methods yet, so only its members and its memory are released. That relies on a fresh record
// starting with null methods.
void DeleteRecord(QuenzelFilter* filter) noexcept {
    // The order matters: the method's free still reads the record, so it runs before the
    // destructor. The memory came from malloc, so the destructor is called by hand and std::free
    // follows, where a delete expression would not match.
    if (filter->methods != nullptr) filter->methods->free(*filter);
    filter->~QuenzelFilter();
    std::free(filter);
}

// A filter around an accepted kernel, its history storage sized to
// taps × channels.
QuenzelFilter* Build(const FilterParameters& parameters, FloatArray&& kernel,
                     const Outcome& outcome) noexcept {
    // Taken before the kernel is handed over below, after which its size can no longer be relied
    // on. For 101 taps and 2 channels the span is 202 floats, and the storage is
    // HistoryStorageFactor times that.
    const std::size_t span = kernel.size() * static_cast<std::size_t>(parameters.Channels);
    QuenzelFilter* filter = NewRecord();
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    // Zeros are silence, so a new filter starts as if nothing had been played before. An empty
    // array is read as a failed allocation.
    filter->historyStorage = FloatArray::Zeros(HistoryStorageFactor * span);
    if (filter->historyStorage.empty()) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    // Set only once the storage exists, so that the failure path above does not call the method's
    // free on a half-built record.
    filter->methods = &DirectMethods;
    FilterState& s = filter->state;
    s.parameters = parameters;
    s.lastError = NoErrorMessage;
    // The state only borrows this pointer; the record owns the array. Replacing or resizing
    // filter->historyStorage later would leave the state pointing at freed memory.
    s.historyStorage = filter->historyStorage.data();
    s.historyStorageCapacity = filter->historyStorage.size();
    // Comes after the storage fields are filled in, and gives the kernel away: it must not be read
    // below this line.
    InstallKernel(s, static_cast<FloatArray&&>(kernel));
    outcome.Report(QUENZEL_OK);
    return filter;
}

QuenzelFilter* FromVerdict(const FilterParameters& p, Verdict&& verdict,
                           const Outcome& outcome) noexcept {
    // A refusal passes on the judge's own status. The kernel is moved out of the verdict only when
    // it was accepted.
    if (!verdict.accepted()) return outcome.Fail(verdict.status);
    return Build(p, static_cast<FloatArray&&>(verdict.kernel), outcome);
}

// The first check the caller's taps fail, or QUENZEL_OK.
QuenzelStatus RefusedTaps(const float* taps, int32_t tap_count, int32_t channels) noexcept {
    // The order of the checks matters: the pointer and the count are known to be good before the
    // loop below reads any tap.
    if (taps == nullptr) return QUENZEL_BAD_ARGUMENT;
    if (tap_count < 1) return QUENZEL_BAD_TAPS;
    if (channels < 1) return QUENZEL_BAD_CHANNELS;
    // Multiplied in 64 bits, since two valid int32 values can overflow 32: 70000 taps × 70000
    // channels is 4.9e9. Passing this test also bounds the loop below.
    if (int64_t{tap_count} * channels > EngineHistoryLimit) return QUENZEL_TOO_LONG;
    for (int32_t k = 0; k < tap_count; ++k)
        if (!std::isfinite(taps[k])) return QUENZEL_BAD_TAPS;
    return QUENZEL_OK;
}

// The guard lives until the function returns, so both the judging and the building run in the
// library's floating-point mode.
QuenzelFilter* NewFromSet(const FilterParameters* parameters, const Outcome& outcome) noexcept {
    if (parameters == nullptr) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    // One copy is both judged and stored, so the filter records exactly the values that were
    // accepted.
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeParameters(p), outcome);
}

// Differs from NewFromSet only in the judge: the caller gives the tap count and beta, and both go
// unchecked to JudgeExplicitDesign, whose verdict decides.
QuenzelFilter* NewDesigned(const FilterParameters* parameters, int32_t tap_count, float beta,
                           const Outcome& outcome) noexcept {
    if (parameters == nullptr) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    const FilterParameters p = *parameters;
    return FromVerdict(p, JudgeExplicitDesign(p, tap_count, beta), outcome);
}

QuenzelFilter* NewWithTaps(const float* taps, int32_t tap_count, int32_t channels,
                           const Outcome& outcome) noexcept {
    // The test works because QUENZEL_OK converts to false; any other status is a refusal and is
    // passed on as it is.
    if (const QuenzelStatus refused = RefusedTaps(taps, tap_count, channels))
        return outcome.Fail(refused);
    // The filter gets a copy, so the caller may free or change its taps once this returns.
    FloatArray kernel = FloatArray::CopyOf(taps, static_cast<std::size_t>(tap_count));
    if (kernel.empty()) return outcome.Fail(QUENZEL_NO_MEMORY);
    // No design lies behind these taps, so only the channel count is filled in and the other
    // fields keep their initial values.
    FilterParameters p{};
    p.Channels = channels;
    return Build(p, static_cast<FloatArray&&>(kernel), outcome);
}

// A filter record for a method with state of its own: the taps and the
// channel count, but no direct-form history.
QuenzelFilter* BuildWithoutHistory(const float* taps, int32_t tap_count,
                                   int32_t channels) noexcept {
    // Copied before the record is made: if the record then cannot be allocated, the local array
    // releases itself and nothing else needs cleaning up.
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
    // With no history storage the direct-form methods must not run on this record. Its methods are
    // left unset here; the caller sets them once its own filter object exists.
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
    // The taps have already passed every check, so null here can only mean that memory ran out.
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    FloatingPointModeGuard fpMode;
    filter->fft = CreateFftFilter(taps, tap_count, channels);
    if (filter->fft == nullptr) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    // Set last: had CreateFftFilter failed, DeleteRecord would have found no methods and not tried
    // to free an FFT filter that was never made.
    filter->methods = &FftMethods;
    outcome.Report(QUENZEL_OK);
    return filter;
#else
    // The arguments are checked even in a build without FFT, so bad taps get the same status in
    // either build and only valid ones are told that the method is unsupported.
    if (const QuenzelStatus refused = RefusedTaps(taps, tap_count, channels))
        return outcome.Fail(refused);
    return outcome.Fail(QUENZEL_UNSUPPORTED);
#endif
}

// The mode every method computes in: the library's, with the caller's
// FTZ/DAZ where the filter keeps them.
unsigned KeptModeBits(const QuenzelFilter& f) noexcept {
    return f.callerDenormalMode ? SseModeGuard::DenormalModeBits : 0u;
}

// The cast relies on a positive channel count, and quenzel_filter_prime divides by the result, so
// it must never be zero.
std::size_t ChannelsOf(const QuenzelFilter& f) noexcept {
    return static_cast<std::size_t>(f.state.parameters.Channels);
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
    // The count is written only on acceptance; after a refusal the caller's variable keeps its old
    // value. The kernel designed for the verdict is dropped on return.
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
    // The range test guards the table lookup, so an unknown window gives 0 instead of a read
    // outside the table.
    return window >= 0 && window < WindowCount ? TapFactor[window] : 0.0f;
}

extern "C" void quenzel_frequency_response(const float* taps, int32_t count, double fs,
                                           const double* hz, size_t n, double* magnitude,
                                           double* phase) noexcept {
    FloatingPointModeGuard fpMode;
    FrequencyResponse(taps, count, fs, hz, n, magnitude, phase);
}

extern "C" QuenzelFilter* quenzel_filter_new_partitioned(const float* taps, int32_t count,
                                                         int32_t channels, int32_t max_block,
                                                         QuenzelStatus* status) noexcept {
    const Outcome outcome{status, nullptr};
    if (const QuenzelStatus refused = RefusedTaps(taps, count, channels))
        return outcome.Fail(refused);
    // Tested after the taps, so when both are wrong the status names the taps.
    if (max_block < 1) return outcome.Fail(QUENZEL_BAD_ARGUMENT);
    FloatingPointModeGuard fpMode;
    QuenzelFilter* filter = BuildWithoutHistory(taps, count, channels);
    if (filter == nullptr) return outcome.Fail(QUENZEL_NO_MEMORY);
    filter->partitioned = CreatePartitionedFilter(taps, count, channels, max_block);
    if (filter->partitioned == nullptr) {
        DeleteRecord(filter);
        return outcome.Fail(QUENZEL_NO_MEMORY);
    }
    filter->methods = &PartitionedMethods;
    outcome.Report(QUENZEL_OK);
    return filter;
}

extern "C" void quenzel_filter_free(QuenzelFilter* filter) noexcept {
    if (filter != nullptr) DeleteRecord(filter);
}

extern "C" void quenzel_filter_keep_caller_denormal_mode(QuenzelFilter* filter,
                                                         int32_t keep) noexcept {
    // The mode bits are worked out afresh in each call, so a change takes effect from the next
    // process, reset or prime.
    if (filter != nullptr) filter->callerDenormalMode = keep != 0;
}

extern "C" void quenzel_filter_process(QuenzelFilter* filter, const float* input, float* output,
                                       size_t frames) noexcept {
    // The null test comes first because ChannelsOf reads the record. A call turned away here or
    // below leaves both the output and the filter's state untouched.
    if (filter == nullptr || input == nullptr || output == nullptr || frames == 0) return;
    std::size_t S = 0;
    // No such buffer can exist; tested without a division on every block.
    if (__builtin_mul_overflow(frames, ChannelsOf(*filter), &S) || S > SIZE_MAX / sizeof(float))
        return;
    SseModeGuard fpMode(KeptModeBits(*filter));
    filter->methods->process(*filter, input, output, frames, S);
}

extern "C" void quenzel_filter_set_threads(QuenzelFilter* filter, int32_t threads) noexcept {
    if (filter == nullptr) return;
    // More threads than cores only take turns on them: the cores are the bound.
    const int32_t cores = WorkerPool::AvailableCores();
    // Zero asks for every core. With 8 cores, 0 and 12 both become 8 and 3 stays 3; a negative
    // count passes this line unchanged and becomes 1 below.
    if (threads == 0 || threads > cores) threads = cores;
    FloatingPointModeGuard fpMode;
    filter->methods->setThreads(*filter, threads < 1 ? 1 : threads);
}

extern "C" int32_t quenzel_filter_threads(const QuenzelFilter* filter) noexcept {
    if (filter == nullptr) return 0;
    // A filter without a pool does its work on the calling thread, which counts as one. Zero is
    // left to mean no filter.
    return filter->pool != nullptr ? filter->pool->Threads() : 1;
}

extern "C" void quenzel_filter_reset(QuenzelFilter* filter) noexcept {
    if (filter == nullptr) return;
    SseModeGuard fpMode(KeptModeBits(*filter));
    filter->methods->reset(*filter);
}

extern "C" void quenzel_filter_prime(QuenzelFilter* filter, const float* input,
                                     size_t frames) noexcept {
    if (filter == nullptr) return;
    const std::size_t C = ChannelsOf(*filter);
    // Dividing the limit avoids a product that could itself overflow, and makes the pointer offset
    // below fit as well.
    if (frames > SIZE_MAX / sizeof(float) / C) return;  // no such buffer can exist
    // Only the last taps − 1 frames reach any later output.
    const auto kept = static_cast<std::size_t>(filter->state.tapCount - 1);
    // A null input counts as no frames whatever `frames` says, so the filter is primed with
    // silence.
    const std::size_t given = input == nullptr ? 0 : std::min(frames, kept);
    SseModeGuard fpMode(KeptModeBits(*filter));
    // Skips to the tail of the input. With 5 taps, 10 stereo frames and 4 kept, it passes input +
    // 12 floats and 4 frames. A one-tap filter keeps none and gets a null pointer with a count of
    // 0.
    filter->methods->prime(*filter, given > 0 ? input + (frames - given) * C : nullptr, given);
}

extern "C" int32_t quenzel_filter_history(const QuenzelFilter* filter, float* out,
                                          int32_t frames) noexcept {
    if (filter == nullptr) return 0;
    const int32_t kept = filter->state.tapCount - 1;
    // The return value is the number of frames needed, whether or not they were written. With 5
    // taps and room for 3 frames it returns 4 and writes nothing, so a caller can ask with a null
    // `out` first, then pass room for 4 × channels floats.
    if (out == nullptr || frames < kept || kept == 0) return kept;
    filter->methods->history(*filter, out);
    return kept;
}

extern "C" int32_t quenzel_filter_tap_count(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? filter->state.tapCount : 0;
}

extern "C" const float* quenzel_filter_taps(const QuenzelFilter* filter) noexcept {
    // Points into the filter's own array: the caller must not free it, and it ends with the
    // filter.
    return filter != nullptr ? filter->state.coefficients.data() : nullptr;
}

extern "C" int32_t quenzel_filter_channels(const QuenzelFilter* filter) noexcept {
    return filter != nullptr ? filter->state.parameters.Channels : 0;
}

extern "C" int32_t quenzel_filter_latency(const QuenzelFilter* filter) noexcept {
    // Worked out from the tap count alone: the group delay of a symmetric kernel, rounded down to
    // whole frames. 101 taps give 50; 100 taps give 49, where the exact delay is 49.5.
    return filter != nullptr ? (filter->state.tapCount - 1) / 2 : 0;
}

extern "C" void quenzel_default_parameters(FilterParameters* parameters) noexcept {
    if (parameters != nullptr) *parameters = DefaultParameters();
}

extern "C" const char* quenzel_version(void) noexcept {
    return QUENZEL_VERSION_STRING;
}
