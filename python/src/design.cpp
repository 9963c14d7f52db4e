// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design.h"

#include <pybind11/numpy.h>

#include <new>

#include "arguments.h"
#include "quenzel_engine.h"

namespace py = pybind11;

namespace quenzel::python {

// Packs Python keywords into one design request, which the library first resolves and then
// computes. Each optional keyword that is not None sets its bit in r.given beside its value, so a
// zero left in r can be told from a zero the caller passed. Resolving comes first because its tap
// count sizes the output array. A refusal by the library is returned in the tuple, while unusable
// arguments and lack of memory raise.
py::tuple Design(py::handle type, py::handle fc1, py::handle fc2, py::handle df, py::handle fs,
                 py::handle window, py::handle gain, py::handle channels, py::handle numtaps,
                 py::handle beta, py::handle atten, bool minimumPhase) {
    QuenzelDesignRequest r{};
    if (window.is_none()) {
        // Not given: the library's load-time window, which β or an
        // attenuation replace by Kaiser.
        FilterParameters defaults{};
        quenzel_default_parameters(&defaults);
        r.parameters = ParametersFromArguments(type, fc1, fc2, df, fs,
                                               py::int_(defaults.WindowType), gain, channels);
    } else {
        r.parameters = ParametersFromArguments(type, fc1, fc2, df, fs, window, gain, channels);
        // Set only in this branch, so the default filled in above is not taken for the caller's
        // choice.
        r.given |= QUENZEL_GIVEN_WINDOW;
    }
    if (!numtaps.is_none()) {
        r.given |= QUENZEL_GIVEN_TAP_COUNT;
        r.tap_count = Int32Argument(numtaps, "numtaps");
    }
    if (!beta.is_none()) {
        r.given |= QUENZEL_GIVEN_BETA;
        r.beta = Float32Argument(beta, "beta");
    }
    if (!atten.is_none()) {
        r.given |= QUENZEL_GIVEN_ATTENUATION;
        r.attenuation = atten.cast<double>();
    }
    r.phase = minimumPhase ? QUENZEL_MINIMUM_PHASE : QUENZEL_LINEAR_PHASE;

    QuenzelDesign d{};
    QuenzelField field = QUENZEL_FIELD_NONE;
    QuenzelStatus status = quenzel_resolve(&r, &d, &field);
    py::object taps = py::none();
    if (status == QUENZEL_OK) {
        py::array_t<float> out(d.tap_count);
        // The pointer is taken while the GIL is still held, since mutable_data reads the array
        // object.
        float* into = out.mutable_data();
        {
            // A long Kaiser or minimum-phase design takes a while and
            // touches no Python object.
            py::gil_scoped_release unlocked;
            status = quenzel_design_into(&r, into, d.tap_count, &d, &field);
        }
        // taps stays None if either call fails, so a partly written array is never handed out.
        if (status == QUENZEL_OK) taps = out;
    }
    if (status == QUENZEL_NO_MEMORY) throw std::bad_alloc();
    py::dict design;
    design["window"] = d.window;
    design["tap_count"] = d.tap_count;
    design["beta"] = d.beta;
    design["latency"] = d.latency;
    design["host_rule"] = d.host_rule != 0;
    design["phase"] = d.phase == QUENZEL_MINIMUM_PHASE ? "minimum" : "linear";
    return py::make_tuple(static_cast<int>(status), quenzel_field_name(field), design, taps);
}

}  // namespace quenzel::python
