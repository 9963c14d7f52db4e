// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One program, built for Linux (against libquenzel_engine.so and
// libquenzel.so) and for Windows (against quenzel_engine.dll and
// Quenzel.dll), that designs every request of a grid (make_grid.py) and
// writes what it gets: the engine's status and taps for each, and for the
// host rule's sets the host library's verdict and the kernel its impulse
// response shows. compare_dumps.py requires the same bits from every
// platform and surface.
//
//   quenzel_grid_dump GRID > DUMP
//   quenzel_grid_dump --names    the library's window and type names, as
//                                make_grid.py's arguments
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quenzel.h"
#include "quenzel_engine.h"

namespace {

template <class To, class From>
To BitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

bool ReadRequest(std::FILE* in, QuenzelDesignRequest& r) {
    FilterParameters& p = r.parameters;
    uint32_t fs, fc1, fc2, gain, df, beta;
    unsigned long long atten;
    const int read =
        std::fscanf(in,
                    "%" SCNd32 " %" SCNd32 " %" SCNd32 " %" SCNx32 " %" SCNx32 " %" SCNx32
                    " %" SCNx32 " %" SCNx32 " %" SCNu32 " %" SCNd32 " %" SCNx32 " %llx %" SCNd32,
                    &p.Channels, &p.FilterType, &p.WindowType, &fs, &fc1, &fc2, &gain, &df,
                    &r.given, &r.tap_count, &beta, &atten, &r.phase);
    p.Fs = BitCast<float>(fs);
    p.Fc1 = BitCast<float>(fc1);
    p.Fc2 = BitCast<float>(fc2);
    p.Gain = BitCast<float>(gain);
    p.dF = BitCast<float>(df);
    r.beta = BitCast<float>(beta);
    r.attenuation = BitCast<double>(static_cast<uint64_t>(atten));
    return read == 13;
}

void WriteTaps(const float* taps, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) std::printf(" %08" PRIx32, BitCast<uint32_t>(taps[k]));
    std::printf("\n");
}

const char* NameOf(QuenzelStatus status) {
    const char* name = quenzel_status_name(status);
    return name != nullptr ? name : "UNKNOWN";
}

// The host library's kernel for `p`, as its impulse response shows it over
// `frames` frames (the engine's count): an impulse times each tap is the
// tap, and every other product is zero. In bypass the block comes back
// untouched, which no accepted kernel does (even a pure gain is delayed).
void DumpHost(std::size_t index, const FilterParameters& p, std::size_t frames) {
    FilterParameters defaults{};
    quenzel_default_parameters(&defaults);
    fnFiltersSetParameters(&defaults);
    fnFiltersSetParameters(&p);
    const std::size_t C = p.Channels >= 1 ? static_cast<std::size_t>(p.Channels) : 1;
    if (frames == 0) frames = 64;
    std::vector<float> block(frames * C, 0.0f);
    block[0] = 1.0f;
    const std::vector<float> impulse = block;
    fnApplyFilterCallback(block.data(), static_cast<uint32_t>(block.size() * sizeof(float)));
    const bool accepted =
        std::memcmp(block.data(), impulse.data(), block.size() * sizeof(float)) != 0;
    std::printf("%zu host %s %zu", index, accepted ? "OK" : "REFUSED", accepted ? frames : 0);
    std::vector<float> h(accepted ? frames : 0);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = block[k * C];
    WriteTaps(h.data(), h.size());
}

// Every code from 0 to `count` − 1, by the library's names, comma-separated.
void WriteNames(const char* option, int32_t count, const char* (*name)(int32_t)) {
    std::printf("%s ", option);
    for (int32_t code = 0; code < count; ++code) std::printf(code > 0 ? ",%s" : "%s", name(code));
    std::printf("\n");
}

// A grid that leaves out a window or a type would compare nothing about it.
bool CoversEveryCode(const char* grid, const char* what, const std::vector<bool>& seen) {
    for (std::size_t code = 0; code < seen.size(); ++code) {
        if (!seen[code]) {
            std::fprintf(stderr, "%s: no set designs %s %zu\n", grid, what, code);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--names") == 0) {
        WriteNames("--windows", QUENZEL_WINDOW_COUNT, quenzel_window_name);
        WriteNames("--types", QUENZEL_TYPE_COUNT, quenzel_type_name);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s GRID | --names\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "r");
    std::size_t count = 0;
    if (in == nullptr || std::fscanf(in, "sets %zu", &count) != 1) {
        std::fprintf(stderr, "%s: not a grid\n", argv[1]);
        return 2;
    }
    std::printf("sets %zu\n", count);
    std::vector<float> taps;
    std::vector<bool> windows(QUENZEL_WINDOW_COUNT), types(QUENZEL_TYPE_COUNT);
    for (std::size_t i = 0; i < count; ++i) {
        QuenzelDesignRequest r{};
        if (!ReadRequest(in, r)) {
            std::fprintf(stderr, "%s: set %zu is not a request\n", argv[1], i);
            return 2;
        }
        const FilterParameters& p = r.parameters;
        if (p.WindowType >= 0 && p.WindowType < QUENZEL_WINDOW_COUNT) windows[p.WindowType] = true;
        if (p.FilterType >= 0 && p.FilterType < QUENZEL_TYPE_COUNT) types[p.FilterType] = true;
        QuenzelDesign d{};
        QuenzelStatus status = quenzel_resolve(&r, &d, nullptr);
        std::size_t n = 0;
        if (status == QUENZEL_OK) {
            taps.resize(static_cast<std::size_t>(d.tap_count));
            status = quenzel_design_into(&r, taps.data(), d.tap_count, &d, nullptr);
            if (status == QUENZEL_OK) n = taps.size();
        }
        std::printf("%zu engine %s %zu", i, NameOf(status), n);
        WriteTaps(taps.data(), n);
        if (r.given == 0 && r.phase == QUENZEL_LINEAR_PHASE) DumpHost(i, r.parameters, n);
    }
    std::fclose(in);
    const bool covered =
        CoversEveryCode(argv[1], "window", windows) && CoversEveryCode(argv[1], "type", types);
    return covered ? 0 : 1;
}
