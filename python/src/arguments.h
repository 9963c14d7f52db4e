// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Python arguments to the library's values: names or integers for the type
// and window, Python numbers for the float32 fields of FilterParameters.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include "quenzel.h"

namespace quenzel::python {

// The record fnFiltersSetParameters would be handed for these keywords.
// Raises TypeError or ValueError for what cannot be put into the record;
// the library judges everything else.
FilterParameters ParametersFromArguments(pybind11::handle type, pybind11::handle fc1,
                                         pybind11::handle fc2, pybind11::handle df,
                                         pybind11::handle fs, pybind11::handle window,
                                         pybind11::handle gain, pybind11::handle channels);

// An integer argument as the library's int32: values beyond its range are
// clamped, which the library rejects for the same reason it would reject the
// value itself. Bools and non-integers raise TypeError.
int32_t Int32Argument(pybind11::handle value, const char* name);

// A Python real as float32, as numpy.float32 rounds it (an infinity beyond
// the largest float); TypeError for text and None.
float Float32Argument(pybind11::handle value, const char* name);

}  // namespace quenzel::python
