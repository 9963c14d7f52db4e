// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace quenzel::cli {

Progress::Progress(int64_t total, int64_t longEnough)
    : shown_(total > longEnough && ::isatty(STDERR_FILENO) == 1), total_(total) {}

Progress::~Progress() {
    Clear();
}

void Progress::Clear() {
    if (shown_ && lastPercent_ >= 0) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    shown_ = false;
}

void Progress::Finish() {
    if (!shown_) return;
    done_ = total_;
    if (lastPercent_ >= 0) Draw(true);
    Clear();
}

void Progress::Advance(int64_t frames) {
    done_ += frames;
    if (shown_) Draw();
}

void Progress::Draw(bool now) {
    const auto time = std::chrono::steady_clock::now();
    const int percent =
        static_cast<int>(total_ > 0 ? std::min<int64_t>(done_ * 100 / total_, 100) : 100);
    if (percent == lastPercent_ || (!now && time - lastDraw_ < std::chrono::milliseconds(100)))
        return;
    lastPercent_ = percent;
    lastDraw_ = time;
    constexpr int Width = 40;
    const int filled = std::min(Width, percent * Width / 100);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace quenzel::cli
