// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The compiled module's docstrings, numpy style. The public functions and
// classes are documented where they are defined, in quenzel/*.py.
#pragma once

namespace quenzel::python::doc {

inline constexpr const char* Module = R"(Bit-exact FIR filters of the Quenzel library.

The compiled part of the ``quenzel`` package: the library's own designers and
filtering loop, linked into this module. Import ``quenzel`` instead.
)";

inline constexpr const char* RejectedError = R"(A parameter set or tap array the library refuses.

A subclass of ``ValueError``. ``status`` is the library's reason, a
:class:`quenzel.Status`; the message is the library's own text for it, the one
the host library records when ``fnFiltersSetParameters`` rejects the same set,
for example ``"Wrong first corner frequency (Fc1) specified. ..."``. Match
errors by ``status``, never by the text.
)";

inline constexpr const char* Engine = R"(One engine filter: what quenzel.Filter is made of.

Not for direct use: quenzel.Filter checks the arguments, holds the thread
count and method, and pickles.
)";

}  // namespace quenzel::python::doc
