// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Minimum phase over a fixed grid of host-rule designs (every type and
// window, 8 to 192 kHz, a third of 4 × 5 × 5 × 3 × 3 sets): one line per set
// (type, window, Fs, Fc1, Fc2, dF, taps, status, an FNV-1a hash of the
// minimum-phase taps, seconds), and with a file name the linear-phase and
// minimum-phase taps of every set appended to it (int32 count, then the two
// float arrays). Built for Linux and, by hand, for Windows (docs/testing.md),
// so that the two can be compared bit for bit; bench/minimum_phase_grid.py
// measures the magnitude against scipy's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quenzel_engine.h"

namespace {

uint64_t Fnv1a(const std::vector<float>& x) {
    uint64_t h = 1469598103934665603ull;
    for (const float v : x) {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (const unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    std::FILE* taps = argc > 1 ? std::fopen(argv[1], "wb") : nullptr;
    if (argc > 1 && taps == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    const float corners[][2] = {{0.02f, 0.2f}, {0.1f, 0.3f}, {0.001f, 0.45f}};  // × Fs
    const float widths[] = {0.05f, 0.01f, 0.0025f};                             // × Fs
    int failures = 0;
    for (int set = 0; set < QUENZEL_TYPE_COUNT * QUENZEL_WINDOW_COUNT * 5 * 3 * 3; ++set) {
        // type, window, rate, corners, width as digits of the set's number
        const int type = set / (QUENZEL_WINDOW_COUNT * 45), window = set / 45 % 5;
        const int rate = set / 9 % 5, corner = set / 3 % 3, width = set % 3;
        if ((type * 5 + window + rate + corner + width) % 3 != 0) continue;
        const float fs = rates[rate];
        const FilterParameters p{1,
                                 type,
                                 window,
                                 fs,
                                 fs * corners[corner][0],
                                 fs * corners[corner][1],
                                 1.0f,
                                 fs * widths[width]};
        std::printf("%d %d %g %g %g %g ", type, window, static_cast<double>(fs),
                    static_cast<double>(p.Fc1), static_cast<double>(p.Fc2),
                    static_cast<double>(p.dF));
        QuenzelStatus status = QUENZEL_OK;
        QuenzelFilter* f = quenzel_filter_create(&p, &status);
        if (f == nullptr) {
            std::printf("refused %d\n", static_cast<int>(status));
            continue;
        }
        const int32_t n = quenzel_filter_tap_count(f);
        const float* h = quenzel_filter_taps(f);
        std::vector<float> m(static_cast<std::size_t>(n));
        const auto start = std::chrono::steady_clock::now();
        const QuenzelStatus made = quenzel_minimum_phase(h, n, m.data());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (made != QUENZEL_OK) ++failures;
        std::printf("%d %d %016llx %.3f\n", n, static_cast<int>(made),
                    static_cast<unsigned long long>(Fnv1a(m)), took.count());
        std::fflush(stdout);
        if (taps != nullptr) {
            std::fwrite(&n, sizeof n, 1, taps);
            std::fwrite(h, sizeof(float), m.size(), taps);
            std::fwrite(m.data(), sizeof(float), m.size(), taps);
        }
        quenzel_filter_free(f);
    }
    if (taps != nullptr) std::fclose(taps);
    return failures == 0 ? 0 : 1;
}
