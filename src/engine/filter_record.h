// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The record behind a QuenzelFilter handle and the method table it is
// filtered through. Each way of filtering (direct form, FFT, partitioned)
// is one table, chosen when the filter is made; the C interface
// (quenzel_filter.cpp) checks the arguments, sets the floating-point mode
// and calls the filter's method, and no method tests which one it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/float_array.h"
#include "engine/worker_pool.h"
#include "state/filter_state.h"

struct QuenzelFilter;

namespace quenzel {

class FftFilter;
class PartitionedFilter;

// Each method is called with its arguments checked and the filter's
// floating-point mode set.
struct FilterMethods {
    // `frames` >= 1 frames, `samples` = frames × channels of them, from
    // `input` to `output` (the same buffer, or not overlapping at all).
    void (*process)(QuenzelFilter& f, const float* input, float* output, std::size_t frames,
                    std::size_t samples) noexcept;
    // Silence before the next block.
    void (*reset)(QuenzelFilter& f) noexcept;
    // `frames` <= taps − 1 interleaved frames at `input` (none: 0) as the
    // last ones filtered, silence before them.
    void (*prime)(QuenzelFilter& f, const float* input, std::size_t frames) noexcept;
    // The last taps − 1 >= 1 input frames, interleaved, oldest first.
    void (*history)(const QuenzelFilter& f, float* out) noexcept;
    // `threads` >= 1; fewer when the system refuses threads or memory.
    void (*setThreads)(QuenzelFilter& f, int32_t threads) noexcept;
    // Everything the method owns; the record itself is freed after.
    void (*free)(QuenzelFilter& f) noexcept;
};

// The three tables (FftMethods only with QUENZEL_HAVE_FFT).
extern const FilterMethods DirectMethods;
extern const FilterMethods FftMethods;
extern const FilterMethods PartitionedMethods;

}  // namespace quenzel

struct QuenzelFilter {
    const quenzel::FilterMethods* methods = nullptr;
    // The taps and channels of every filter; the direct form's history too.
    quenzel::FilterState state{};
    quenzel::FloatArray historyStorage;
    // With more than one thread (quenzel_filter_set_threads): the pool, and
    // for the direct form the stage its blocks go through.
    quenzel::WorkerPool* pool = nullptr;
    quenzel::FloatArray stage;
    // quenzel_filter_keep_caller_denormal_mode: the caller's FTZ/DAZ stay on.
    bool callerDenormalMode = false;
    // The FFT and partitioned methods' own state.
    quenzel::FftFilter* fft = nullptr;
    quenzel::PartitionedFilter* partitioned = nullptr;
};
