// Minimal checks for the Windows host programs (no test framework is
// cross-built): every failed check prints its place and condition, and the
// program exits non-zero if any failed.
#pragma once

#include <cstdio>
#include <string>

namespace check {

inline int failures = 0;
inline int sectionFailures = 0;
inline std::string sectionName;  // empty: no section open

inline void EndSection() {
    if (!sectionName.empty())
        std::printf("[%s] %s\n", sectionFailures == 0 ? "  OK  " : "FAILED", sectionName.c_str());
    sectionName.clear();
    sectionFailures = 0;
}

inline void Section(const std::string& name) {
    EndSection();
    sectionName = name;
}

inline bool Fail(const char* file, int line, const char* what) {
    ++failures;
    ++sectionFailures;
    std::printf("%s:%d: check failed: %s\n", file, line, what);
    return false;
}

inline int Finish() {
    EndSection();
    std::printf("%d check%s failed\n", failures, failures == 1 ? "" : "s");
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

}  // namespace check

// CHECK evaluates to the condition, so a test can stop early when a
// precondition fails: `if (!CHECK(p != nullptr)) return;`.
#define CHECK(cond) ((cond) ? true : check::Fail(__FILE__, __LINE__, #cond))

// Like CHECK, and prints a printf-style detail line on failure.
#define CHECK_MSG(cond, ...)                                                   \
    ((cond) ? true                                                             \
            : (check::Fail(__FILE__, __LINE__, #cond), std::printf("    "),  \
               std::printf(__VA_ARGS__), std::printf("\n"), false))
