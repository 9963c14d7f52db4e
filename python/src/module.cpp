// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel._quenzel: the engine's designers and filters for Python. The
// public names (quenzel.Filter, design, lfilter) are Python code on top of
// this, so that they have real signatures and the Python protocols.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <new>
#include <string>

#include "arguments.h"
#include "design.h"
#include "docstrings.h"
#include "filter.h"
#include "quenzel_engine.h"
#include "samples.h"

namespace py = pybind11;
using quenzel::python::Engine;

namespace {

#define QUENZEL_RECORD_ARGS                                                      \
  py::arg("type"), py::arg("fc1"), py::arg("fc2"), py::arg("df"), py::arg("fs"), \
      py::arg("window"), py::arg("gain"), py::arg("channels")

// The status codes by name, as the library names them.
py::dict StatusCodes() {
    py::dict codes;
    for (int status = QUENZEL_OK;; ++status) {
        const char* name = quenzel_status_name(static_cast<QuenzelStatus>(status));
        if (name == nullptr) break;
        codes[name] = status;
    }
    return codes;
}

// The minimum-phase kernel of the same magnitude, as a new float32 array.
py::array_t<float> MinimumPhase(py::handle taps) {
    const quenzel::python::Float32Array h = quenzel::python::TapsFrom(taps);
    py::array_t<float> out(h.size());
    QuenzelStatus status = QUENZEL_BAD_TAPS;
    if (h.size() <= QUENZEL_MAX_MINIMUM_PHASE_TAPS) {
        float none = 0.0f;  // the engine tells an empty array by its count; no pointer is NULL
        const float* values = h.size() > 0 ? h.data() : &none;
        float* result = h.size() > 0 ? out.mutable_data() : &none;
        py::gil_scoped_release unlocked;  // about a second at 22051 taps
        status = quenzel_minimum_phase(values, static_cast<int32_t>(h.size()), result);
    }
    if (status == QUENZEL_NO_MEMORY) throw std::bad_alloc();
    if (status != QUENZEL_OK)
        throw quenzel::python::RejectedSet(status, quenzel_status_message(status));
    return out;
}

}  // namespace

PYBIND11_MODULE(_quenzel, m) {
    namespace doc = quenzel::python::doc;
    m.doc() = doc::Module;
    m.attr("__version__") = quenzel_version();
    m.attr("MAX_TAPS_TIMES_CHANNELS") = QUENZEL_MAX_FILTER_SAMPLES;
    m.attr("HISTORY_CAPACITY") = QUENZEL_HISTORY_CAPACITY;
    m.attr("KAISER_BETA") = QUENZEL_KAISER_BETA;
    m.attr("MAX_KAISER_BETA") = QUENZEL_MAX_KAISER_BETA;
    m.attr("MIN_DF") = QUENZEL_MIN_DF;
    m.attr("MAX_MINIMUM_PHASE_TAPS") = QUENZEL_MAX_MINIMUM_PHASE_TAPS;
    m.attr("MIN_ATTENUATION") = QUENZEL_MIN_ATTENUATION;
    m.attr("AUTO_FFT_TAPS") = QUENZEL_AUTO_FFT_TAPS;
    m.attr("STATUS_CODES") = StatusCodes();
    py::tuple windows(QUENZEL_WINDOW_COUNT), types(QUENZEL_TYPE_COUNT);
    for (int32_t i = 0; i < QUENZEL_WINDOW_COUNT; ++i) windows[i] = quenzel_window_name(i);
    for (int32_t i = 0; i < QUENZEL_TYPE_COUNT; ++i) types[i] = quenzel_type_name(i);
    m.attr("WINDOW_NAMES") = windows;
    m.attr("TYPE_NAMES") = types;
    // The library's load-time set, the keywords' defaults (the window by
    // its name: the package chooses Kaiser instead when β or an attenuation
    // is given).
    FilterParameters defaults{};
    quenzel_default_parameters(&defaults);
    py::dict keywords;
    keywords["type"] = quenzel_type_name(defaults.FilterType);
    keywords["fc1"] = defaults.Fc1;
    keywords["fc2"] = defaults.Fc2;
    keywords["df"] = defaults.dF;
    keywords["fs"] = defaults.Fs;
    keywords["window"] = quenzel_window_name(defaults.WindowType);
    keywords["gain"] = defaults.Gain;
    keywords["channels"] = defaults.Channels;
    m.attr("DEFAULTS") = keywords;

    static py::exception<quenzel::python::RejectedSet> rejected(m, "RejectedError",
                                                                PyExc_ValueError);
    rejected.attr("__doc__") = doc::RejectedError;
    rejected.attr("__module__") = "quenzel";
    rejected.attr("status") = static_cast<int>(QUENZEL_OK);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const quenzel::python::RejectedSet& e) {
            py::object error = py::reinterpret_borrow<py::object>(rejected.ptr())(e.what());
            // quenzel.Status, imported by now: the package imports this module first.
            error.attr("status") =
                py::module_::import("quenzel._errors").attr("Status")(static_cast<int>(e.status()));
            PyErr_SetObject(rejected.ptr(), error.ptr());
        }
    });

    m.def("design", &quenzel::python::Design, QUENZEL_RECORD_ARGS, py::arg("numtaps"),
          py::arg("beta"), py::arg("atten"), py::arg("minimum_phase"),
          "(status, field, design, taps): the keywords resolved and designed by the library.");
    m.def(
        "status_message",
        [](int status) { return quenzel_status_message(static_cast<QuenzelStatus>(status)); },
        py::arg("status"), "The library's text for a status.");
    m.def("minimum_phase", &MinimumPhase, py::arg("taps"),
          "The minimum-phase kernel of the same magnitude response (quenzel_minimum_phase).");

    py::class_<Engine> engine(m, "Engine", doc::Engine);
    engine
        .def_static("from_taps", &Engine::FromTaps, py::arg("taps"), py::arg("channels"),
                    py::arg("fft"), "The caller's taps, by the direct form or the FFT method.")
        .def("process", &Engine::Process, py::arg("x"), py::arg("out") = py::none())
        .def("reset", &Engine::Reset)
        .def("prime", &Engine::Prime, py::arg("x"))
        .def("history", &Engine::History)
        .def("set_threads", &Engine::SetThreads, py::arg("threads"))
        .def("taps_copy", &Engine::TapsCopy)
        .def_property_readonly(
            "taps", [](py::object self) { return self.cast<const Engine&>().TapsView(self); })
        .def_property_readonly("tap_count", &Engine::TapCount)
        .def_property_readonly("latency", &Engine::Latency)
        .def_property_readonly("channels", &Engine::Channels)
        .def_property_readonly("threads", &Engine::Threads)
        .def_property_readonly("fft", &Engine::Fft);
}
