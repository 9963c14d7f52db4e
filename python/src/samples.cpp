// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "samples.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace quenzel::python {

namespace {

// Checks the numpy arrays that cross into the engine and turns them into aligned float32 data.
// Input and taps take the same path: any array-like becomes an ndarray, its dtype kind and shape
// are judged, and only then is it converted, with a copy if it is misaligned. A caller's output
// array is checked but never converted, because results written to a converted copy would not
// reach the caller. Refusals are TypeError for the wrong kind of data and ValueError for the wrong
// shape or layout.
std::string ShapeText(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d) {
        if (d > 0) text += ", ";
        text += std::to_string(a.shape(d));
    }
    return text + (a.ndim() == 1 ? ",)" : ")");
}

// Any array-like as an ndarray, its dtype untouched, so that its kind and
// shape can be judged before anything is converted.
py::array AsArray(py::handle value, const char* name) {
    // ensure clears numpy's own error and returns an empty handle on failure, so the TypeError has
    // to be raised here.
    py::array a = py::array::ensure(value);
    if (!a) throw py::type_error(std::string(name) + " must be an array of real numbers");
    return a;
}

// Integers and floating point of any width are converted; complex, bool,
// object and text arrays are refused rather than silently reinterpreted.
void RequireReal(const py::array& a, const char* name) {
    const char kind = a.dtype().kind();
    if (kind == 'i' || kind == 'u' || kind == 'f') return;
    throw py::type_error(std::string(name) +
                         " must hold real numbers (an integer or floating-point dtype), not " +
                         py::str(a.dtype()).cast<std::string>());
}

std::string ChannelsText(int32_t channels) {
    return std::to_string(channels) + (channels == 1 ? " channel" : " channels");
}

bool Aligned(const py::array& a) {
    return (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
}

}  // namespace

Frames FramesFor(py::handle x, int32_t channels) {
    py::array a = AsArray(x, "x");
    RequireReal(a, "x");
    if (a.ndim() == 1) {
        if (channels != 1)
            throw py::value_error("x is 1-D (mono) but the filter has " + ChannelsText(channels) +
                                  "; pass an array of shape (frames, " + std::to_string(channels) +
                                  ")");
    } else if (a.ndim() == 2) {
        // With two channels (480, 2) passes as 480 frames, while the transposed (2, 480) is
        // refused.
        if (a.shape(1) != channels)
            throw py::value_error("x has shape " + ShapeText(a) + " but the filter has " +
                                  ChannelsText(channels) + "; expected (frames, " +
                                  std::to_string(channels) + ")");
    } else {
        throw py::value_error("x must be 1-D (mono) or 2-D (frames, channels), not " +
                              std::to_string(a.ndim()) + "-D with shape " + ShapeText(a));
    }
    Float32Array samples(a);
    // numpy keeps a misaligned view of a byte buffer as it is; the engine
    // reads whole floats.
    if (!Aligned(samples)) samples = Float32Array(samples.attr("copy")());
    // Axis 0 counts frames in both layouts; it is read before the move below empties samples.
    const auto frames = static_cast<std::size_t>(samples.shape(0));
    return Frames{std::move(samples), frames};
}

py::array_t<float> OutputFor(py::handle out, const Float32Array& input) {
    if (out.is_none())
        return py::array_t<float>(
            std::vector<py::ssize_t>(input.shape(), input.shape() + input.ndim()));
    if (!py::isinstance<py::array>(out))
        throw py::type_error(
            "out must be a numpy.ndarray of float32, not " +
            py::str(py::type::handle_of(out).attr("__name__")).cast<std::string>());
    if (!py::isinstance<py::array_t<float>>(out))
        throw py::type_error(
            "out must have dtype float32 (native byte order), not " +
            py::str(py::reinterpret_borrow<py::array>(out).dtype()).cast<std::string>());
    auto result = py::reinterpret_borrow<py::array_t<float>>(out);
    // The dimension counts are compared first, so std::equal never reads past the end of result's
    // shape. An out of (480, 1) does not match an x of (480,).
    const bool sameShape = result.ndim() == input.ndim() &&
                           std::equal(input.shape(), input.shape() + input.ndim(), result.shape());
    if (!sameShape)
        throw py::value_error("out has shape " + ShapeText(result) + " but x has shape " +
                              ShapeText(input));
    // Engine::Process steps through the output by frames times channels, which needs rows without
    // gaps.
    if ((result.flags() & py::array::c_style) == 0)
        throw py::value_error("out must be C-contiguous");
    if (!result.writeable()) throw py::value_error("out is read-only");
    if (!Aligned(result)) throw py::value_error("out must be aligned to whole float32 values");
    return result;
}

// Tells Engine::Process when to copy the input, since an earlier piece's output could overwrite
// input not yet read. Both arrays must have the same byte size, which OutputFor ensures. For 400
// bytes of input at offset 0, an output at 4 overlaps (0 < 404 and 4 < 400), one at 400 does not,
// and one at 0 is in place and reports false.
bool OverlapsPartly(const Float32Array& input, py::array_t<float>& output) {
    const auto* in = reinterpret_cast<const char*>(input.data());
    const auto* out = reinterpret_cast<const char*>(output.data());
    const auto bytes = static_cast<std::size_t>(input.nbytes());
    if (in == out || bytes == 0) return false;
    return in < out + bytes && out < in + bytes;
}

// An empty 1-D array passes; callers handle the zero count themselves.
Float32Array TapsFrom(py::handle taps) {
    py::array a = AsArray(taps, "taps");
    RequireReal(a, "taps");
    if (a.ndim() != 1)
        throw py::value_error("taps must be 1-D, not " + std::to_string(a.ndim()) +
                              "-D with shape " + ShapeText(a));
    Float32Array h(a);
    return Aligned(h) ? h : Float32Array(h.attr("copy")());
}

}  // namespace quenzel::python
