// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A progress bar on stderr, for long files when stderr is a terminal, as
// wide as the terminal allows. One bar at a time; any thread may advance it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace quenzel::cli {

class Progress {
public:
    // Shown only when stderr is a terminal and `total` (frames, or files of
    // a batch) is more than `longEnough`.
    Progress(int64_t total, int64_t longEnough);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Advance(int64_t done);
    // Shows 100 % and clears the line, before anything else is printed.
    void Finish();
    // Wipes the bar of this process, if one is drawn, so that a line can be
    // printed; it comes back at the next step.
    static void ClearLine();

private:
    void Draw(bool now);
    void Wipe();

    bool shown_;
    int64_t total_;
    int64_t done_ = 0;
    int lastPercent_ = -1;
    bool everDrawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace quenzel::cli
