// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel._quenzel.design: the keywords of quenzel.design and quenzel.Filter
// as the library's design request, resolved and designed by the library.
#pragma once

#include <pybind11/pybind11.h>

namespace quenzel::python {

// (status, field, design, taps): the library's status and the name of the
// field it concerns, the resolved design as a dict (window, tap_count, beta,
// latency, host_rule, phase), and the taps as float32 when accepted (else
// None). window, numtaps, beta and atten may be None: not given.
pybind11::tuple Design(pybind11::handle type, pybind11::handle fc1, pybind11::handle fc2,
                       pybind11::handle df, pybind11::handle fs, pybind11::handle window,
                       pybind11::handle gain, pybind11::handle channels, pybind11::handle numtaps,
                       pybind11::handle beta, pybind11::handle atten, bool minimumPhase);

}  // namespace quenzel::python
