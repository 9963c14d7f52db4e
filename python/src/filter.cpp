#include "filter.h"

#include <cstring>
#include <limits>
#include <new>

#include "arguments.h"
#include "design/judge.h"
#include "samples.h"

namespace py = pybind11;

namespace quenzel::python {

namespace {

// The engine's refusal as a Python exception: memory is MemoryError, every
// other message is the set's verdict.
QuenzelFilter* Accepted(QuenzelFilter* filter, const char* message) {
    if (filter != nullptr) return filter;
    if (message == OutOfMemoryMessage) throw std::bad_alloc();
    throw RejectedSet(message != nullptr ? message : "Rejected by the library.");
}

QuenzelFilter* Designed(const FilterParameters& parameters) {
    const char* message = nullptr;
    QuenzelFilter* filter = nullptr;
    {
        // A long Kaiser design takes a while and touches no Python object.
        py::gil_scoped_release unlocked;
        filter = quenzel_filter_new(&parameters, &message);
    }
    return Accepted(filter, message);
}

QuenzelFilter* FromTaps(py::handle taps, py::handle channels) {
    const Float32Array h = TapsFrom(taps);
    const int32_t C = Int32Argument(channels, "channels");
    // A count beyond int32 is far beyond the engine's bound on taps x channels.
    if (h.size() > std::numeric_limits<int32_t>::max())
        throw RejectedSet(HistoryBoundMessage);
    // The engine tells an empty array by its count; the pointer must not be NULL.
    static const float NoTaps = 0.0f;
    const float* values = h.size() > 0 ? h.data() : &NoTaps;
    const char* message = nullptr;
    QuenzelFilter* filter =
        quenzel_filter_new_with_taps(values, static_cast<int32_t>(h.size()), C, &message);
    return Accepted(filter, message);
}

}  // namespace

Filter::Exclusive::Exclusive(std::atomic<bool>& busy) : busy_(busy) {
    if (busy_.exchange(true, std::memory_order_acquire))
        throw std::runtime_error(
            "this Filter is in use by another thread; give each thread a Filter of its own");
}

Filter::Filter(const FilterParameters& parameters) : filter_(Designed(parameters)) {}

Filter::Filter(py::handle taps, py::handle channels) : filter_(FromTaps(taps, channels)) {}

py::array_t<float> Filter::Process(py::object x, py::object out) {
    Frames in = FramesFor(x, Channels());
    py::array_t<float> result = OutputFor(out, in.samples);
    if (in.frames == 0) return result;
    if (OverlapsPartly(in.samples, result)) in.samples = Float32Array(in.samples.attr("copy")());
    const float* input = in.samples.data();
    float* output = result.mutable_data();
    Exclusive only(busy_);
    {
        py::gil_scoped_release unlocked;
        quenzel_filter_process(filter_.get(), input, output, in.frames);
    }
    return result;
}

void Filter::Reset() {
    Exclusive only(busy_);
    quenzel_filter_reset(filter_.get());
}

py::array_t<float> Filter::TapsView(py::handle owner) const {
    py::array_t<float> view(TapCount(), quenzel_filter_taps(filter_.get()), owner);
    // The engine's kernel is shared by every later block: not to be written.
    view.attr("flags").attr("writeable") = false;
    return view;
}

py::array_t<float> Filter::TapsCopy() const {
    py::array_t<float> copy(TapCount());
    std::memcpy(copy.mutable_data(), quenzel_filter_taps(filter_.get()),
                static_cast<std::size_t>(TapCount()) * sizeof(float));
    return copy;
}

}  // namespace quenzel::python
