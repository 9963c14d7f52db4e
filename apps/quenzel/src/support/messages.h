// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the program says besides its results: warnings, notes, and the
// library's messages fitted to one line.
#pragma once

#include <string>

#include "support/errors.h"

namespace quenzel::cli {

// "quenzel: warning: TEXT" on stderr.
void Warn(const std::string& text);

// "quenzel: note: TEXT" on stderr.
void Note(const std::string& text);

// While one lives, this thread's warnings and notes begin with `name`: which
// of several files they are about.
class MessageSubject {
public:
    explicit MessageSubject(const std::string& name);
    ~MessageSubject();
    MessageSubject(const MessageSubject&) = delete;
    MessageSubject& operator=(const MessageSubject&) = delete;
};

// "quenzel: error: TEXT" and, when there is one, the hint on the next line.
void PrintError(const std::string& text, const std::string& hint);

// The library's message on one line: its blank line becomes a space.
std::string OneLine(const std::string& message);

// The failure for a set the library rejected, with the hint that says what to do.
Failure Rejected(const char* message, const std::string& hint);

}  // namespace quenzel::cli
