// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "arguments.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "quenzel_engine.h"

namespace py = pybind11;

namespace quenzel::python {

namespace {

std::string PythonTypeName(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

// The library's names for one kind of value: how many there are, the name
// of each code, and the code of a name (any case, -1 if unknown).
struct Vocabulary {
    int32_t count;
    const char* (*nameOf)(int32_t);
    int32_t (*codeOf)(const char*);
};

constexpr Vocabulary TypeVocabulary{QUENZEL_TYPE_COUNT, quenzel_type_name, quenzel_type_from_name};
constexpr Vocabulary WindowVocabulary{QUENZEL_WINDOW_COUNT, quenzel_window_name,
                                      quenzel_window_from_name};

int32_t NamedArgument(py::handle value, const char* name, const Vocabulary& names) {
    if (!py::isinstance<py::str>(value)) return Int32Argument(value, name);
    const std::string text = value.cast<std::string>();
    // An embedded NUL would end the name early in the C API.
    const int32_t code = text.find('\0') == std::string::npos ? names.codeOf(text.c_str()) : -1;
    if (code >= 0) return code;
    std::string message = "unknown ";
    message.append(name)
        .append(" ")
        .append(py::repr(value).cast<std::string>())
        .append("; expected one of ");
    for (int32_t i = 0; i < names.count; ++i)
        message.append("'").append(names.nameOf(i)).append("', ");
    message.append("or the library's integer");
    throw py::value_error(message);
}

}  // namespace

// Python's double rounded to the record's float32 as numpy.float32 rounds it:
// beyond the largest float the value becomes an infinity (a C++ conversion
// of an out-of-range double would be undefined).
float Float32Argument(py::handle value, const char* name) {
    if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) || value.is_none())
        throw py::type_error(std::string(name) + " must be a real number, not " +
                             PythonTypeName(value));
    const double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be a real number, not " +
                             PythonTypeName(value));
    }
    // The midpoint between FLT_MAX and 2^128 rounds (to even) up to infinity.
    constexpr double Overflow = 0x1.ffffffp127;
    constexpr float Inf = std::numeric_limits<float>::infinity();
    if (std::fabs(d) >= Overflow) return std::signbit(d) ? -Inf : Inf;
    return static_cast<float>(d);
}

int32_t Int32Argument(py::handle value, const char* name) {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(name) + " must be an integer" +
                             (std::string_view(name) == "channels" ? "" : " or a name") + ", not " +
                             PythonTypeName(value));
    const py::int_ index = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow > 0) return std::numeric_limits<int32_t>::max();
    if (overflow < 0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

FilterParameters ParametersFromArguments(py::handle type, py::handle fc1, py::handle fc2,
                                         py::handle df, py::handle fs, py::handle window,
                                         py::handle gain, py::handle channels) {
    FilterParameters p{};
    p.Channels = Int32Argument(channels, "channels");
    p.FilterType = NamedArgument(type, "type", TypeVocabulary);
    p.WindowType = NamedArgument(window, "window", WindowVocabulary);
    p.Fs = Float32Argument(fs, "fs");
    p.Fc1 = Float32Argument(fc1, "fc1");
    p.Fc2 = Float32Argument(fc2, "fc2");
    p.Gain = Float32Argument(gain, "gain");
    p.dF = Float32Argument(df, "df");
    return p;
}

}  // namespace quenzel::python
