// The failures the program reports, each with its exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace quenzel::cli {

enum ExitCode : int {
    ExitSuccess = 0,
    ExitFileError = 1,      // cannot read IN, no audio, cannot write OUT
    ExitRejected = 2,       // the library rejected the parameter set
    ExitUsage = 64,         // unknown option or value, missing argument
    ExitInterrupted = 130,  // SIGINT or SIGTERM
};

class Failure : public std::runtime_error {
public:
    Failure(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

inline Failure FileError(const std::string& message) {
    return Failure(ExitFileError, message);
}

inline Failure UsageError(const std::string& message) {
    return Failure(ExitUsage, message);
}

}  // namespace quenzel::cli
