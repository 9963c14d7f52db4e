// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A pipe libsndfile cannot read as a stream, copied into an unnamed
// temporary file that it can seek in.
#pragma once

#include <string>

namespace quenzel::cli {

// Copies what is left of a pipe after `head` (the bytes already read from
// it) into an unnamed temporary file, rewound; throws a file error naming
// `name` when a read or write fails, and Interrupted on a signal.
int Spool(int fd, const std::string& head, const std::string& name);

}  // namespace quenzel::cli
