// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A progress bar on stderr, for long files when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace quenzel::cli {

class Progress {
public:
    // Shown only when stderr is a terminal and `total` frames are more than
    // `longEnough`.
    Progress(int64_t total, int64_t longEnough);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Advance(int64_t frames);
    // Shows 100 % and clears the line, before anything else is printed.
    void Finish();

private:
    void Draw(bool now = false);
    void Clear();

    bool shown_;
    int64_t total_;
    int64_t done_ = 0;
    int lastPercent_ = -1;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quenzel::cli
