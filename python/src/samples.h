// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// numpy arrays in and out of the engine: the checks that give a clear error
// before any memory is touched, and the conversions to float32 C order.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>

namespace quenzel::python {

using Float32Array =
    pybind11::array_t<float, pybind11::array::c_style | pybind11::array::forcecast>;

// Input frames for a filter of `channels`: 1-D (mono) or (frames, channels),
// of any real dtype and layout. A float32 C-contiguous array comes back as
// it is, anything else as a float32 copy.
struct Frames {
    Float32Array samples;
    std::size_t frames;
};
Frames FramesFor(pybind11::handle x, int32_t channels);

// Where to write the result for `input`: a new array, or `out` after checking
// that it is a writeable float32 C-contiguous array of the same shape.
pybind11::array_t<float> OutputFor(pybind11::handle out, const Float32Array& input);

// True when the two arrays share memory without being the same buffer: the
// engine filters in place, but cannot take any other overlap.
bool OverlapsPartly(const Float32Array& input, pybind11::array_t<float>& output);

// A 1-D array of real taps as float32.
Float32Array TapsFrom(pybind11::handle taps);

}  // namespace quenzel::python
