// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A JACK client that convolves its inputs with a kernel read from a sound
// file through the partitioned method, one filter per channel pair of
// ports: the engine's real-time path measured where jconvolver runs, on the
// same server, period and kernel (bench/partitioned_vs_jconvolver.sh).
//
// Usage: quenzel_jack_partitioned NAME KERNEL.wav CHANNELS
// Runs until it reads end of file on stdin.
#include <jack/jack.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quenzel_engine.h"

namespace {

struct Client {
    jack_client_t* jack = nullptr;
    QuenzelFilter* filter = nullptr;
    std::vector<jack_port_t*> inputs, outputs;
    std::vector<float> frames;  // interleaved, one period
};

// Interleave, filter in place, deinterleave: what a host of an interleaved
// engine does on its audio thread.
int Process(jack_nframes_t n, void* context) {
    Client& c = *static_cast<Client*>(context);
    const std::size_t C = c.inputs.size();
    if (n * C > c.frames.size()) return 1;
    for (std::size_t ch = 0; ch < C; ++ch) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(c.inputs[ch], n));
        for (jack_nframes_t i = 0; i < n; ++i) c.frames[i * C + ch] = in[i];
    }
    quenzel_filter_process(c.filter, c.frames.data(), c.frames.data(), n);
    for (std::size_t ch = 0; ch < C; ++ch) {
        auto* out = static_cast<float*>(jack_port_get_buffer(c.outputs[ch], n));
        for (jack_nframes_t i = 0; i < n; ++i) out[i] = c.frames[i * C + ch];
    }
    return 0;
}

std::vector<float> ReadKernel(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> all(static_cast<std::size_t>(info.frames) *
                           static_cast<std::size_t>(info.channels));
    sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    std::vector<float> first(static_cast<std::size_t>(info.frames));
    for (std::size_t k = 0; k < first.size(); ++k)
        first[k] = all[k * static_cast<std::size_t>(info.channels)];
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s NAME KERNEL.wav CHANNELS\n", argv[0]);
        return 2;
    }
    const std::vector<float> h = ReadKernel(argv[2]);
    const int channels = std::atoi(argv[3]);
    if (h.empty() || channels < 1) {
        std::fprintf(stderr, "%s: cannot read %s, or bad channel count\n", argv[0], argv[2]);
        return 2;
    }
    Client c;
    c.jack = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (c.jack == nullptr) {
        std::fprintf(stderr, "%s: no JACK server\n", argv[0]);
        return 1;
    }
    const jack_nframes_t period = jack_get_buffer_size(c.jack);
    QuenzelStatus status = QUENZEL_OK;
    c.filter = quenzel_filter_new_partitioned(h.data(), static_cast<int32_t>(h.size()), channels,
                                              static_cast<int32_t>(period), &status);
    if (c.filter == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[0], quenzel_status_message(status));
        return 1;
    }
    c.frames.assign(static_cast<std::size_t>(period) * static_cast<std::size_t>(channels), 0.0f);
    for (int ch = 0; ch < channels; ++ch) {
        const std::string in = "in_" + std::to_string(ch + 1),
                          out = "out_" + std::to_string(ch + 1);
        c.inputs.push_back(
            jack_port_register(c.jack, in.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        c.outputs.push_back(
            jack_port_register(c.jack, out.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    }
    jack_set_process_callback(c.jack, Process, &c);
    if (jack_activate(c.jack) != 0) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    jack_deactivate(c.jack);
    jack_client_close(c.jack);
    quenzel_filter_free(c.filter);
    return 0;
}
