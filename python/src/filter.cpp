// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "filter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "arguments.h"
#include "samples.h"

namespace py = pybind11;

namespace quenzel::python {

namespace {

// Multiply-adds of one uninterrupted piece per thread: about 10 ms with the
// AVX2 kernel, under 0.1 s with the scalar one, so Ctrl-C is answered
// promptly while the threads still get long stretches of work.
constexpr std::size_t PieceWork = std::size_t{1} << 28;
// Pieces shorter than this cost more in calls than they save in latency;
// also enough to share among threads.
constexpr std::size_t ShortestPiece = std::size_t{1} << 14;
// The FFT method pays a transform of about four times the taps per call.
constexpr std::size_t FftPieceFrames = std::size_t{1} << 20;
constexpr std::size_t FftPieceTapMultiple = 8;

// The engine's refusal as a Python exception: memory is MemoryError, every
// other status is the set's verdict, with the library's text for it.
QuenzelFilter* Accepted(QuenzelFilter* filter, QuenzelStatus status) {
    if (filter != nullptr) return filter;
    if (status == QUENZEL_NO_MEMORY) throw std::bad_alloc();
    throw RejectedSet(status, quenzel_status_message(status));
}

}  // namespace

Engine::Exclusive::Exclusive(std::atomic<bool>& busy) : busy_(busy) {
    if (busy_.exchange(true, std::memory_order_acquire))
        throw std::runtime_error(
            "this Filter is in use by another thread; give each thread a Filter of its own");
}

std::unique_ptr<Engine> Engine::FromTaps(py::handle taps, py::handle channels, bool fft) {
    const Float32Array h = TapsFrom(taps);
    const int32_t C = Int32Argument(channels, "channels");
    // A count beyond int32 is far beyond the engine's bound on taps x channels.
    if (h.size() > std::numeric_limits<int32_t>::max())
        throw RejectedSet(QUENZEL_TOO_LONG, quenzel_status_message(QUENZEL_TOO_LONG));
    const auto count = static_cast<int32_t>(h.size());
    // The engine tells an empty array by its count; the pointer must not be NULL.
    static const float NoTaps = 0.0f;
    const float* values = h.size() > 0 ? h.data() : &NoTaps;
    QuenzelStatus status = QUENZEL_OK;
    QuenzelFilter* filter = nullptr;
    {
        py::gil_scoped_release unlocked;  // FFTW plans a while for a long kernel
        filter = fft ? quenzel_filter_create_fft(values, count, C, &status)
                     : quenzel_filter_create_with_taps(values, count, C, &status);
    }
    return std::unique_ptr<Engine>(new Engine(Accepted(filter, status), fft));
}

std::size_t Engine::PieceFrames() const noexcept {
    if (fft_)
        return std::max(FftPieceFrames, FftPieceTapMultiple * static_cast<std::size_t>(TapCount()));
    const std::size_t work =
        static_cast<std::size_t>(TapCount()) * static_cast<std::size_t>(Channels());
    const std::size_t budget = PieceWork * static_cast<std::size_t>(std::max(1, Threads()));
    return std::max(ShortestPiece, budget / std::max<std::size_t>(1, work));
}

py::array_t<float> Engine::Process(py::object x, py::object out) {
    Frames in = FramesFor(x, Channels());
    py::array_t<float> result = OutputFor(out, in.samples);
    if (in.frames == 0) return result;
    if (OverlapsPartly(in.samples, result)) in.samples = Float32Array(in.samples.attr("copy")());
    const float* input = in.samples.data();
    float* output = result.mutable_data();
    const auto C = static_cast<std::size_t>(Channels());
    // Pieces of equal length, so that the last one keeps every thread busy too.
    const std::size_t pieces = (in.frames + PieceFrames() - 1) / PieceFrames();
    const std::size_t piece = (in.frames + pieces - 1) / pieces;
    Exclusive only(busy_);
    for (std::size_t done = 0; done < in.frames;) {
        const std::size_t n = std::min(piece, in.frames - done);
        {
            py::gil_scoped_release unlocked;
            quenzel_filter_process(filter_.get(), input + done * C, output + done * C, n);
        }
        done += n;
        if (done < in.frames && PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    return result;
}

void Engine::Reset() {
    Exclusive only(busy_);
    quenzel_filter_reset(filter_.get());
}

void Engine::Prime(py::handle x) {
    Frames in = FramesFor(x, Channels());
    Exclusive only(busy_);
    quenzel_filter_prime(filter_.get(), in.samples.data(), in.frames);
}

py::array_t<float> Engine::History() const {
    const int32_t frames = quenzel_filter_history(filter_.get(), nullptr, 0);
    py::array_t<float> history(
        {static_cast<py::ssize_t>(frames), static_cast<py::ssize_t>(Channels())});
    Exclusive only(busy_);
    quenzel_filter_history(filter_.get(), history.mutable_data(), frames);
    return history;
}

void Engine::SetThreads(int32_t threads) {
    Exclusive only(busy_);
    py::gil_scoped_release unlocked;  // starting threads is a system call or several
    quenzel_filter_set_threads(filter_.get(), threads);
}

py::array_t<float> Engine::TapsView(py::handle owner) const {
    py::array_t<float> view(TapCount(), quenzel_filter_taps(filter_.get()), owner);
    // The engine's kernel is shared by every later block: not to be written.
    view.attr("flags").attr("writeable") = false;
    return view;
}

py::array_t<float> Engine::TapsCopy() const {
    py::array_t<float> copy(TapCount());
    std::memcpy(copy.mutable_data(), quenzel_filter_taps(filter_.get()),
                static_cast<std::size_t>(TapCount()) * sizeof(float));
    return copy;
}

}  // namespace quenzel::python
