/*
 * Draws a percent bar on stderr for long jobs: Advance adds up the frames done and Draw repaints
 * one line, at most every 100 ms, until the destructor wipes it.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace quenzel::cli {

Progress::Progress(int64_t total, int64_t longEnough)
    : shown_(total > longEnough && ::isatty(STDERR_FILENO) == 1), total_(total) {}

Progress::~Progress() {
    if (shown_ && lastPercent_ >= 0) std::fputs("\r\033[K", stderr);
}

void Progress::Advance(int64_t frames) {
    done_ += frames;
    if (shown_) Draw();
}

void Progress::Draw() {
    const auto now = std::chrono::steady_clock::now();
    const int percent = static_cast<int>(total_ > 0 ? done_ * 100 / total_ : 100);
    // A skipped update is not caught up later, so the bar may vanish before it shows 100 %.
    if (percent == lastPercent_ || now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastPercent_ = percent;
    lastDraw_ = now;
    constexpr int Width = 40;
    const int filled = std::min(Width, percent * Width / 100);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

}  // namespace quenzel::cli
