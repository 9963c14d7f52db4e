// What the program says besides its results: warnings, notes, and the
// library's messages fitted to one line.
#pragma once

#include <string>

#include "errors.h"

namespace quenzel::cli {

// "quenzel: warning: TEXT" on stderr.
void Warn(const std::string& text);

// "quenzel: note: TEXT" on stderr.
void Note(const std::string& text);

// The library's message on one line: its blank line becomes a space.
std::string OneLine(const std::string& message);

// The failure for a set the library rejected, with the hint that says what to do.
Failure Rejected(const char* message, const std::string& hint);

}  // namespace quenzel::cli
