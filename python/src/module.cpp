// quenzel._quenzel: the engine's designers and filters for Python.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "arguments.h"
#include "design/judge.h"
#include "docstrings.h"
#include "filter.h"
#include "quenzel_engine.h"

namespace py = pybind11;
using quenzel::python::Filter;
using quenzel::python::ParametersFromArguments;

namespace {

// The keywords of design() and Filter(), with the host library's defaults.
#define QUENZEL_PARAMETER_ARGS                                                          \
    py::arg("type") = "lowpass", py::arg("fc1") = 3000.0, py::arg("fc2") = 0.0,         \
    py::arg("df") = 2000.0, py::arg("fs") = 44100.0, py::arg("window") = "rectangular", \
    py::arg("gain") = 1.0, py::arg("channels") = 1

std::unique_ptr<Filter> FilterFor(py::object type, py::object fc1, py::object fc2, py::object df,
                                  py::object fs, py::object window, py::object gain,
                                  py::object channels) {
    return std::make_unique<Filter>(
        ParametersFromArguments(type, fc1, fc2, df, fs, window, gain, channels));
}

std::string Describe(const Filter& f) {
    return "<quenzel.Filter: " + std::to_string(f.TapCount()) + " taps, " +
           std::to_string(f.Channels()) + (f.Channels() == 1 ? " channel" : " channels") +
           ", latency " + std::to_string(f.Latency()) + ">";
}

}  // namespace

PYBIND11_MODULE(_quenzel, m) {
    namespace doc = quenzel::python::doc;
    m.doc() = doc::Module;
    m.attr("__version__") = quenzel_version();
    // taps x channels an engine filter holds at most (from_taps and lfilter).
    m.attr("MAX_TAPS_TIMES_CHANNELS") = quenzel::EngineHistoryLimit;

    auto rejected =
        py::register_exception<quenzel::python::RejectedSet>(m, "RejectedError", PyExc_ValueError);
    rejected.attr("__doc__") = doc::RejectedError;
    rejected.attr("__module__") = "quenzel";

    // Static: pybind11 keeps the class docstring's pointer.
    static const std::string filterDoc =
        std::string(doc::FilterSummary) + doc::DesignParameters + doc::FilterDetails;
    static const std::string designDoc =
        std::string(doc::DesignSummary) + doc::DesignParameters + doc::DesignDetails;

    py::class_<Filter> filter(m, "Filter", filterDoc.c_str());
    filter.attr("__module__") = "quenzel";
    filter.def(py::init(&FilterFor), QUENZEL_PARAMETER_ARGS)
        .def_static(
            "from_taps",
            [](py::object taps, py::object channels) {
                return std::make_unique<Filter>(taps, channels);
            },
            py::arg("taps"), py::arg("channels") = 1, doc::FromTaps)
        .def("process", &Filter::Process, py::arg("x"), py::arg("out") = py::none(), doc::Process)
        .def("reset", &Filter::Reset, doc::Reset)
        .def_property_readonly(
            "taps", [](py::object self) { return self.cast<const Filter&>().TapsView(self); },
            doc::Taps)
        .def_property_readonly("latency", &Filter::Latency, doc::Latency)
        .def_property_readonly("channels", &Filter::Channels, doc::Channels)
        .def("__repr__", &Describe);

    m.def(
        "design",
        [](py::object type, py::object fc1, py::object fc2, py::object df, py::object fs,
           py::object window, py::object gain, py::object channels) {
            return FilterFor(type, fc1, fc2, df, fs, window, gain, channels)->TapsCopy();
        },
        QUENZEL_PARAMETER_ARGS, designDoc.c_str());
}
