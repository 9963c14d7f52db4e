// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace quenzel::cli {

namespace {

// Guards `drawn` and the bars' counters: Advance, Finish, ClearLine and the destructor lock it,
// while Draw and Wipe expect it held and must not lock it again.
std::mutex drawing;
Progress* drawn = nullptr;  // the bar on the terminal's line, under `drawing`

// The bar's width in a terminal of `columns`: room for "\r[", "] 100%".
int BarWidth() {
    winsize size{};
    const int columns =
        ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    // The brackets, space and percentage take 7 columns, so one stays free and the line does not
    // wrap: 30 columns give a bar of 22.
    return std::clamp(columns - 8, 0, 40);
}

}  // namespace

Progress::Progress(int64_t total, int64_t longEnough)
    : shown_(total > longEnough && ::isatty(STDERR_FILENO) == 1), total_(total) {}

Progress::~Progress() {
    const std::lock_guard lock(drawing);
    // Unsets `drawn` if it points here, or a later ClearLine would reach a destroyed bar.
    Wipe();
    shown_ = false;
}

void Progress::Wipe() {
    if (drawn != this) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn = nullptr;
    // No percentage equals -1, so the next Draw repaints even an unchanged one, once 100 ms have
    // passed since the last.
    lastPercent_ = -1;
}

void Progress::ClearLine() {
    const std::lock_guard lock(drawing);
    if (drawn != nullptr) drawn->Wipe();
}

void Progress::Finish() {
    const std::lock_guard lock(drawing);
    if (!shown_) return;
    done_ = total_;
    // A bar that never appeared is not flashed at 100 % just to be wiped.
    if (everDrawn_) Draw(true);
    Wipe();
    shown_ = false;
}

void Progress::Advance(int64_t done) {
    const std::lock_guard lock(drawing);
    done_ += done;
    if (shown_) Draw(false);
}

void Progress::Draw(bool now) {
    const auto time = std::chrono::steady_clock::now();
    const int percent =
        static_cast<int>(total_ > 0 ? std::min<int64_t>(done_ * 100 / total_, 100) : 100);
    if (percent == lastPercent_ || (!now && time - lastDraw_ < std::chrono::milliseconds(100)))
        return;
    const int width = BarWidth();
    lastPercent_ = percent;
    lastDraw_ = time;
    drawn = this;
    everDrawn_ = true;
    if (width < 10) {
        std::fprintf(stderr, "\r%3d%%", percent);
    } else {
        // Rounds down: 55 % of a width of 22 fills 12, and dots pad the rest.
        const int filled = std::min(width, percent * width / 100);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(static_cast<std::size_t>(width), '.');
        std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    }
    std::fflush(stderr);
}

}  // namespace quenzel::cli
