// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the plugins must give, computed with the engine library's public
// interface (libquenzel_engine), for the host tests to compare against.
//
//   engine_reference filter [SYMBOL=VALUE]... [--per-channel] [--passes K]
//                           [--aligned] IN.wav OUT.wav
//       Filters IN with the set the LV2 control symbols name (type, window,
//       fc1, fc2, df, gain, phase; unnamed ones keep the library's defaults;
//       phase=1 is the minimum-phase kernel of the same magnitude, whose
//       latency is the frame its impulse response peaks at) at
//       IN's rate, and writes 32-bit float OUT. One filter over all channels
//       interleaved (the stereo plugin), or one mono filter per channel
//       (--per-channel: a mono plugin per channel, as lv2file and sox -r
//       run it). --passes K filters K times in series. --aligned removes
//       the latency as a host that compensates it does: the stream is fed
//       latency frames of silence more and the first latency frames of
//       output are dropped. Prints "latency L".
//
//   engine_reference kernel RATE [SYMBOL=VALUE]... OUT.wav
//       Writes the set's mono kernel at RATE Hz as a 32-bit float WAV of
//       its taps: the impulse response another convolver can load.
//
//   engine_reference compare A.wav B.wav [--tolerance T] [--frames FROM TO]
//       Same channels and frames, and every sample within T (bit-identical
//       without T, any NaN matching any NaN). Prints the largest difference.
//       --frames compares frames FROM to TO (exclusive) alone.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quenzel_engine.h"

namespace {

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "engine_reference: %s\n", why.c_str());
    std::exit(2);
}

Audio Read(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) Fail("cannot read " + path + ": " + sf_strerror(nullptr));
    Audio a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    a.samples.resize(static_cast<std::size_t>(info.frames) *
                     static_cast<std::size_t>(info.channels));
    if (sf_readf_float(f, a.samples.data(), info.frames) != info.frames)
        Fail("short read: " + path);
    sf_close(f);
    return a;
}

void Write(const std::string& path, const Audio& a) {
    SF_INFO info{};
    info.channels = a.channels;
    info.samplerate = a.rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) Fail("cannot write " + path + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(a.frames());
    if (sf_writef_float(f, a.samples.data(), frames) != frames) Fail("short write: " + path);
    sf_close(f);
}

bool minimumPhase = false;

// The library's load-time set; symbols as the LV2 ports name them.
FilterParameters Parse(const std::vector<std::string>& assignments) {
    FilterParameters p{1, Lowpass, Rectangular, 0.0f, 3000.0f, 0.0f, 1.0f, 2000.0f};
    minimumPhase = false;
    for (const std::string& a : assignments) {
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) Fail("not SYMBOL=VALUE: " + a);
        const std::string symbol = a.substr(0, eq);
        const float v = std::strtof(a.c_str() + eq + 1, nullptr);
        if (symbol == "type")
            p.FilterType = static_cast<int32_t>(v);
        else if (symbol == "window")
            p.WindowType = static_cast<int32_t>(v);
        else if (symbol == "fc1")
            p.Fc1 = v;
        else if (symbol == "fc2")
            p.Fc2 = v;
        else if (symbol == "df")
            p.dF = v;
        else if (symbol == "gain")
            p.Gain = v;
        else if (symbol == "phase")
            minimumPhase = v == 1.0f;
        else
            Fail("unknown control " + symbol);
    }
    return p;
}

// One pass of a filter over `channels` interleaved channels of `stream`.
std::vector<float> FilterStream(FilterParameters p, int channels, const std::vector<float>& stream,
                                bool aligned, int32_t* latency) {
    p.Channels = channels;
    const char* message = nullptr;
    QuenzelFilter* filter = quenzel_filter_new(&p, &message);
    if (filter == nullptr) Fail(std::string("the engine rejects the set: ") + message);
    *latency = quenzel_filter_latency(filter);
    if (minimumPhase) {
        const int32_t n = quenzel_filter_tap_count(filter);
        std::vector<float> taps(static_cast<std::size_t>(n));
        if (quenzel_minimum_phase(quenzel_filter_taps(filter), n, taps.data()) != QUENZEL_OK)
            Fail("no minimum-phase kernel for the set");
        quenzel_filter_free(filter);
        filter = quenzel_filter_new_with_taps(taps.data(), n, channels, &message);
        *latency = 0;
        for (int32_t k = 1; k < n; ++k)
            if (std::fabs(taps[static_cast<std::size_t>(k)]) >
                std::fabs(taps[static_cast<std::size_t>(*latency)]))
                *latency = k;
    }
    const auto C = static_cast<std::size_t>(channels);
    const std::size_t tail = aligned ? static_cast<std::size_t>(*latency) * C : 0;
    std::vector<float> in(stream);
    in.resize(stream.size() + tail, 0.0f);
    std::vector<float> out(in.size());
    quenzel_filter_process(filter, in.data(), out.data(), in.size() / C);
    quenzel_filter_free(filter);
    return std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(tail), out.end());
}

int FilterCommand(int argc, char** argv) {
    std::vector<std::string> assignments, files;
    bool perChannel = false, aligned = false;
    int passes = 1;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--per-channel")
            perChannel = true;
        else if (a == "--aligned")
            aligned = true;
        else if (a == "--passes" && i + 1 < argc)
            passes = std::atoi(argv[++i]);
        else if (a.find('=') != std::string::npos)
            assignments.push_back(a);
        else
            files.push_back(a);
    }
    if (files.size() != 2 || passes < 1)
        Fail("usage: filter [SYMBOL=VALUE]... [--per-channel] [--passes K] [--aligned] IN OUT");
    FilterParameters p = Parse(assignments);
    Audio audio = Read(files[0]);
    p.Fs = static_cast<float>(audio.rate);
    int32_t latency = 0;
    const auto C = static_cast<std::size_t>(audio.channels);
    for (int pass = 0; pass < passes; ++pass) {
        if (!perChannel) {
            audio.samples = FilterStream(p, audio.channels, audio.samples, aligned, &latency);
            continue;
        }
        for (std::size_t c = 0; c < C; ++c) {
            std::vector<float> channel(audio.frames());
            for (std::size_t f = 0; f < channel.size(); ++f) channel[f] = audio.samples[f * C + c];
            channel = FilterStream(p, 1, channel, aligned, &latency);
            for (std::size_t f = 0; f < channel.size(); ++f) audio.samples[f * C + c] = channel[f];
        }
    }
    Write(files[1], audio);
    std::printf("latency %d\n", latency);
    return 0;
}

int CompareCommand(int argc, char** argv) {
    std::vector<std::string> files;
    double tolerance = -1.0;  // bit for bit
    std::size_t from = 0, to = SIZE_MAX;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tolerance" && i + 1 < argc) {
            tolerance = std::strtod(argv[++i], nullptr);
        } else if (a == "--frames" && i + 2 < argc) {
            from = std::strtoull(argv[i + 1], nullptr, 10);
            to = std::strtoull(argv[i + 2], nullptr, 10);
            i += 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) Fail("usage: compare A B [--tolerance T] [--frames FROM TO]");
    const Audio a = Read(files[0]), b = Read(files[1]);
    if (a.channels != b.channels || a.frames() != b.frames()) {
        std::printf("differ in shape: %d x %zu against %d x %zu frames\n", a.channels, a.frames(),
                    b.channels, b.frames());
        return 1;
    }
    to = std::min(to, a.frames());
    if (from >= to) Fail("--frames: no frames to compare");
    double largest = 0.0;
    std::size_t mismatches = 0, first = 0;
    const auto C = static_cast<std::size_t>(a.channels);
    for (std::size_t i = from * C; i < to * C; ++i) {
        const float x = a.samples[i], y = b.samples[i];
        if (std::isnan(x) && std::isnan(y)) continue;
        const double d = std::fabs(static_cast<double>(x) - static_cast<double>(y));
        const bool same = tolerance < 0.0 ? std::memcmp(&x, &y, sizeof x) == 0 : d <= tolerance;
        if (!same && mismatches++ == 0) first = i;
        if (d > largest || std::isnan(d)) largest = d;
    }
    std::printf("%d channels x %zu frames, largest difference %.3g, %zu samples %s\n", a.channels,
                to - from, largest, mismatches,
                tolerance < 0.0 ? "not bit-identical" : "beyond the tolerance");
    if (mismatches > 0)
        std::printf("first at frame %zu, channel %zu: %.9g against %.9g\n",
                    first / static_cast<std::size_t>(a.channels),
                    first % static_cast<std::size_t>(a.channels),
                    static_cast<double>(a.samples[first]), static_cast<double>(b.samples[first]));
    return mismatches == 0 ? 0 : 1;
}

}  // namespace

int KernelCommand(int argc, char** argv) {
    if (argc < 2) Fail("kernel RATE [SYMBOL=VALUE]... OUT.wav");
    const int rate = std::atoi(argv[0]);
    FilterParameters p = Parse(std::vector<std::string>(argv + 1, argv + argc - 1));
    p.Fs = static_cast<float>(rate);
    int32_t latency = 0;
    // The taps, as the filter gives them back for a unit impulse followed by silence.
    p.Channels = 1;
    QuenzelFilter* f = quenzel_filter_new(&p, nullptr);
    if (f == nullptr) Fail("the engine rejects the set");
    std::vector<float> stream(static_cast<std::size_t>(quenzel_filter_tap_count(f)), 0.0f);
    quenzel_filter_free(f);
    stream[0] = 1.0f;
    Audio out;
    out.channels = 1;
    out.rate = rate;
    out.samples = FilterStream(p, 1, stream, false, &latency);
    Write(argv[argc - 1], out);
    std::printf("taps %zu latency %d\n", out.samples.size(), latency);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "kernel") == 0) return KernelCommand(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "filter") == 0) return FilterCommand(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "compare") == 0)
        return CompareCommand(argc - 2, argv + 2);
    Fail("usage: engine_reference filter|compare ...");
}
