// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The exhaustive check of the library's sine and cosine: every one of the
// 2^32 floats, both functions, against long double sinl/cosl (x86-64: 64-bit
// significands, argument reduction exact). Where the long double reference
// lies within 2^-60 of itself of a midpoint between two floats, it cannot
// decide the rounding: those cases, and the closest calls it did decide,
// go to a file for bench/sine_cosine_check.py to redo with mpmath at 300 bits.
// Usage: quenzel_sine_cosine_check [--threads N] [--cases FILE]
//        [--first BITS --last BITS] (hexadecimal float bit patterns)
// Exit status 0 when every float was right or went to the file.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "design/sine_cosine.h"

namespace {

constexpr int Hardest = 24;  // closest decided calls kept per function

struct Case {
    long double distance;  // from the midpoint, in units of the float step there
    uint32_t bits;
};

struct Tally {
    uint64_t checked = 0, wrong = 0, undecided = 0;
    std::vector<Case> hardest;
    std::vector<uint32_t> undecidedBits, wrongBits;
};

struct Totals {
    Tally function[2];  // sine, cosine
};

// The float step on the far side of `nearest` from `value`, and so the
// midpoint that decides the rounding of `value`.
long double Midpoint(long double value, float nearest) {
    const uint32_t b = std::bit_cast<uint32_t>(nearest);
    const bool away = (value > nearest) == (nearest > 0.0f);
    const float other = std::bit_cast<float>(away ? b + 1 : b - 1);
    return 0.5L * (static_cast<long double>(nearest) + static_cast<long double>(other));
}

void Check(uint32_t bits, int which, Tally& t) {
    const float x = std::bit_cast<float>(bits);
    const float ours = which == 0 ? quenzel::Sine(x) : quenzel::Cosine(x);
    ++t.checked;
    if (!std::isfinite(x)) {
        if (!std::isnan(ours)) {
            ++t.wrong;
            t.wrongBits.push_back(bits);
        }
        return;
    }
    const long double x64 = x;
    const long double ref = which == 0 ? sinl(x64) : cosl(x64);
    const float nearest = static_cast<float>(ref);
    if (nearest == 0.0f || ref == static_cast<long double>(nearest)) {
        // sin 0 = 0 exactly; no other float has a float sine or cosine.
        if (std::bit_cast<uint32_t>(ours) != std::bit_cast<uint32_t>(nearest)) {
            ++t.wrong;
            t.wrongBits.push_back(bits);
        }
        return;
    }
    const long double mid = Midpoint(ref, nearest);
    const long double step = 2.0L * std::fabs(mid - static_cast<long double>(nearest));
    const long double distance = std::fabs(ref - mid) / step;
    if (std::fabs(ref - mid) <= std::fabs(ref) * 0x1p-60L) {
        ++t.undecided;
        t.undecidedBits.push_back(bits);
        return;
    }
    if (std::bit_cast<uint32_t>(ours) != std::bit_cast<uint32_t>(nearest)) {
        ++t.wrong;
        t.wrongBits.push_back(bits);
    }
    if (t.hardest.size() < Hardest || distance < t.hardest.back().distance) {
        if (t.hardest.size() == Hardest) t.hardest.pop_back();
        t.hardest.push_back({distance, bits});
        std::sort(t.hardest.begin(), t.hardest.end(),
                  [](const Case& a, const Case& b) { return a.distance < b.distance; });
    }
}

void Merge(Tally& into, const Tally& from) {
    into.checked += from.checked;
    into.wrong += from.wrong;
    into.undecided += from.undecided;
    into.undecidedBits.insert(into.undecidedBits.end(), from.undecidedBits.begin(),
                              from.undecidedBits.end());
    into.wrongBits.insert(into.wrongBits.end(), from.wrongBits.begin(), from.wrongBits.end());
    into.hardest.insert(into.hardest.end(), from.hardest.begin(), from.hardest.end());
    std::sort(into.hardest.begin(), into.hardest.end(),
              [](const Case& a, const Case& b) { return a.distance < b.distance; });
    if (into.hardest.size() > Hardest) into.hardest.resize(Hardest);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const char* casesPath = "sine_cosine_cases.txt";
    uint64_t first = 0, last = 0xffffffffu;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--threads")
            threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (option == "--cases")
            casesPath = argv[i + 1];
        else if (option == "--first")
            first = std::strtoull(argv[i + 1], nullptr, 16);
        else if (option == "--last")
            last = std::strtoull(argv[i + 1], nullptr, 16);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (threads == 0 || first > last || last > 0xffffffffu) {
        std::fprintf(stderr, "bad --threads, --first or --last\n");
        return 2;
    }
    constexpr uint64_t Chunk = 1u << 20;
    std::atomic<uint64_t> next{first};
    std::mutex lock;
    Totals totals;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            Totals mine;
            for (;;) {
                const uint64_t begin = next.fetch_add(Chunk);
                if (begin > last) break;
                const uint64_t end = std::min(last + 1, begin + Chunk);
                for (uint64_t b = begin; b < end; ++b)
                    for (int which = 0; which < 2; ++which)
                        Check(static_cast<uint32_t>(b), which, mine.function[which]);
            }
            const std::lock_guard<std::mutex> hold(lock);
            for (int which = 0; which < 2; ++which)
                Merge(totals.function[which], mine.function[which]);
        });
    }
    for (std::thread& t : pool) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    FILE* cases = std::fopen(casesPath, "w");
    if (cases == nullptr) {
        std::perror(casesPath);
        return 2;
    }
    const char* names[2] = {"sin", "cos"};
    bool allRight = true;
    for (int which = 0; which < 2; ++which) {
        const Tally& t = totals.function[which];
        std::printf("%s: %" PRIu64 " floats, %" PRIu64 " wrong, %" PRIu64
                    " left to mpmath; closest decided call %.3Lg of a float step from the "
                    "midpoint\n",
                    names[which], t.checked, t.wrong, t.undecided,
                    t.hardest.empty() ? 0.0L : t.hardest.front().distance);
        allRight = allRight && t.wrong == 0;
        for (const uint32_t b : t.wrongBits)
            std::printf("  wrong: %s(%a) = %a\n", names[which],
                        static_cast<double>(std::bit_cast<float>(b)),
                        static_cast<double>(which == 0 ? quenzel::Sine(std::bit_cast<float>(b))
                                                       : quenzel::Cosine(std::bit_cast<float>(b))));
        auto write = [&](uint32_t b, const char* kind) {
            const float x = std::bit_cast<float>(b);
            const float ours = which == 0 ? quenzel::Sine(x) : quenzel::Cosine(x);
            std::fprintf(cases, "%s %s 0x%08" PRIx32 " 0x%08" PRIx32 "\n", kind, names[which], b,
                         std::bit_cast<uint32_t>(ours));
        };
        for (const uint32_t b : t.undecidedBits) write(b, "undecided");
        for (const Case& c : t.hardest) write(c.bits, "hardest");
    }
    std::fclose(cases);
    std::printf("%.0f s on %u threads; cases for mpmath in %s\n", seconds, threads, casesPath);
    return allRight ? 0 : 1;
}
