// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The failures the program reports, each with its exit code.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace quenzel::cli {

enum ExitCode : int {
    ExitSuccess = 0,
    ExitFileError = 1,      // cannot read IN, no audio, cannot write OUT
    ExitRejected = 2,       // the library rejected the parameter set
    ExitUsage = 64,         // unknown option or value, missing argument
    ExitInterrupted = 130,  // SIGINT: 128 + 2
    ExitTerminated = 143,   // SIGTERM: 128 + 15
};

class Failure : public std::runtime_error {
public:
    Failure(ExitCode code, const std::string& message, std::string hint = "")
        : std::runtime_error(message), code_(code), hint_(std::move(hint)) {}
    ExitCode code() const { return code_; }
    // A second line saying what to do, or empty.
    const std::string& hint() const { return hint_; }

private:
    ExitCode code_;
    std::string hint_;
};

inline Failure FileError(const std::string& message) {
    return Failure(ExitFileError, message);
}

inline Failure UsageError(const std::string& message) {
    return Failure(ExitUsage, message);
}

}  // namespace quenzel::cli
