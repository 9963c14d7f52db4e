#include "messages.h"

#include <cstdio>

namespace quenzel::cli {

namespace {

// Anything already printed on stdout comes first, so the two streams read in order.
void Say(const char* kind, const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "quenzel: %s: %s\n", kind, text.c_str());
}

}  // namespace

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
