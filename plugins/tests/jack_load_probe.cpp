// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a JACK server's clients cost it: counts the xruns the server reports
// and samples its DSP load for a while, then prints both.
//
//   jack_load_probe SECONDS
//
// Prints "xruns N", "dsp_load mean M max X" (percent of the period).
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<int> xruns{0};

int CountXrun(void*) {
    xruns.fetch_add(1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jack_load_probe SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    jack_status_t status;
    jack_client_t* client = jack_client_open("quenzel_load", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "jack_load_probe: no JACK server\n");
        return 2;
    }
    jack_set_xrun_callback(client, CountXrun, nullptr);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "jack_load_probe: cannot activate\n");
        return 2;
    }
    double sum = 0, peak = 0;
    int samples = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double load = jack_cpu_load(client);
        sum += load;
        peak = std::max(peak, load);
        ++samples;
    }
    jack_deactivate(client);
    jack_client_close(client);
    std::printf("xruns %d\ndsp_load mean %.1f max %.1f\n", xruns.load(),
                samples > 0 ? sum / samples : 0.0, peak);
    return 0;
}
