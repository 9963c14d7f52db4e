// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel._quenzel.Engine: one engine filter owned by a Python object. The
// public quenzel.Filter (quenzel/_filter.py) holds one and adds the Python
// protocols; this class is what touches the C API.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "quenzel_engine.h"

namespace quenzel::python {

// A parameter set or tap array the library refused: its status and text;
// raised in Python as quenzel.RejectedError with the status as `.status`.
class RejectedSet : public std::runtime_error {
public:
    RejectedSet(QuenzelStatus status, const char* message)
        : std::runtime_error(message != nullptr ? message : "Rejected by the library."),
          status_(status) {}
    QuenzelStatus status() const noexcept { return status_; }

private:
    QuenzelStatus status_;
};

class Engine {
public:
    // The caller's taps (1-D, real) over `channels` channels, applied by the
    // direct form or, with `fft`, by the engine's FFT method.
    static std::unique_ptr<Engine> FromTaps(pybind11::handle taps, pybind11::handle channels,
                                            bool fft);

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Filters x (1-D mono or (frames, channels)) into out, or a new array.
    // Long calls are cut into pieces of about a hundredth of a second, and
    // pending signals are handled between them: Ctrl-C raises
    // KeyboardInterrupt with the stream advanced by the pieces done.
    pybind11::array_t<float> Process(pybind11::object x, pybind11::object out);
    void Reset();
    // The history as if these frames had just been filtered.
    void Prime(pybind11::handle x);
    // The last taps - 1 input frames, oldest first, as (taps - 1, channels).
    pybind11::array_t<float> History() const;
    void SetThreads(int32_t threads);

    // A read-only view of the taps, kept alive by `owner` (this engine's
    // Python object).
    pybind11::array_t<float> TapsView(pybind11::handle owner) const;
    // A copy of the taps that outlives the filter.
    pybind11::array_t<float> TapsCopy() const;

    int32_t Channels() const noexcept { return quenzel_filter_channels(filter_.get()); }
    int32_t Latency() const noexcept { return quenzel_filter_latency(filter_.get()); }
    int32_t TapCount() const noexcept { return quenzel_filter_tap_count(filter_.get()); }
    int32_t Threads() const noexcept { return quenzel_filter_threads(filter_.get()); }
    bool Fft() const noexcept { return fft_; }

private:
    struct Free {
        void operator()(QuenzelFilter* f) const noexcept { quenzel_filter_free(f); }
    };

    Engine(QuenzelFilter* filter, bool fft) : filter_(filter), fft_(fft) {}

    // Frames per uninterrupted piece of a long call.
    std::size_t PieceFrames() const noexcept;

    // One engine filter must not be used by two threads at once; with the
    // GIL released that would be possible, so a second caller is refused.
    class Exclusive {
    public:
        explicit Exclusive(std::atomic<bool>& busy);
        ~Exclusive() { busy_.store(false, std::memory_order_release); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        std::atomic<bool>& busy_;
    };

    std::unique_ptr<QuenzelFilter, Free> filter_;
    bool fft_;
    mutable std::atomic<bool> busy_{false};
};

}  // namespace quenzel::python
