// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/messages.h"

#include <cstdio>

#include "support/progress.h"

namespace quenzel::cli {

namespace {

thread_local std::string subject;

// Anything already printed on stdout comes first, so the two streams read in
// order; one call for the whole line, so that threads do not interleave.
void Say(const char* kind, const std::string& text) {
    Progress::ClearLine();
    std::fflush(stdout);
    const std::string about = subject.empty() ? "" : subject + ": ";
    std::fprintf(stderr, "quenzel: %s: %s%s\n", kind, about.c_str(), text.c_str());
}

}  // namespace

MessageSubject::MessageSubject(const std::string& name) {
    subject = name;
}

MessageSubject::~MessageSubject() {
    subject.clear();
}

void PrintError(const std::string& text, const std::string& hint) {
    Say("error", text);
    if (!hint.empty()) {
        Progress::ClearLine();
        const std::string about = subject.empty() ? "" : subject + ": ";
        std::fprintf(stderr, "quenzel: %s%s\n", about.c_str(), hint.c_str());
    }
}

void Warn(const std::string& text) {
    Say("warning", text);
}

void Note(const std::string& text) {
    Say("note", text);
}

std::string OneLine(const std::string& message) {
    std::string line;
    for (const char c : message) {
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

Failure Rejected(const char* message, const std::string& hint) {
    return Failure(ExitRejected, "the library rejected the parameters: " + OneLine(message), hint);
}

}  // namespace quenzel::cli
