// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The offline FFT method on a whole file in process: the file and the
// kernel are read into memory first (not timed), then the filter is made
// and the whole file filtered in one call, timed on the wall clock. Prints
// the median of the repetitions, in seconds, for one thread and for one per
// core (bench/fft_vs_afir.sh sets it beside ffmpeg's afir).
//
// Usage: quenzel_fft_file_bench INPUT.wav KERNEL.wav [REPETITIONS]
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quenzel_engine.h"

namespace {

struct Sound {
    std::vector<float> samples;
    int channels = 0;
    sf_count_t frames = 0;
};

Sound Read(const char* path) {
    Sound s;
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) return s;
    s.samples.resize(static_cast<std::size_t>(info.frames) *
                     static_cast<std::size_t>(info.channels));
    s.frames = sf_readf_float(file, s.samples.data(), info.frames);
    s.channels = info.channels;
    sf_close(file);
    return s;
}

// Seconds to make the filter and filter the whole input once.
double TimeOnce(const std::vector<float>& h, const Sound& in, std::vector<float>& out,
                int32_t threads) {
    const auto start = std::chrono::steady_clock::now();
    QuenzelStatus status = QUENZEL_OK;
    QuenzelFilter* f =
        quenzel_filter_create_fft(h.data(), static_cast<int32_t>(h.size()), in.channels, &status);
    if (f == nullptr) {
        std::fprintf(stderr, "%s\n", quenzel_status_message(status));
        std::exit(1);
    }
    quenzel_filter_set_threads(f, threads);
    quenzel_filter_process(f, in.samples.data(), out.data(), static_cast<std::size_t>(in.frames));
    quenzel_filter_free(f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INPUT.wav KERNEL.wav [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const Sound in = Read(argv[1]);
    const Sound kernel = Read(argv[2]);
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
    if (in.frames == 0 || kernel.frames == 0 || repetitions < 1) {
        std::fprintf(stderr, "%s: cannot read the input or the kernel\n", argv[0]);
        return 2;
    }
    std::vector<float> h(static_cast<std::size_t>(kernel.frames));
    for (std::size_t k = 0; k < h.size(); ++k)
        h[k] = kernel.samples[k * static_cast<std::size_t>(kernel.channels)];
    std::vector<float> out(in.samples.size());
    for (const int32_t threads : {1, 0}) {
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r) times.push_back(TimeOnce(h, in, out, threads));
        std::sort(times.begin(), times.end());
        std::printf("%s %.3f\n", threads == 1 ? "one-thread" : "all-cores",
                    times[times.size() / 2]);
    }
    return 0;
}
