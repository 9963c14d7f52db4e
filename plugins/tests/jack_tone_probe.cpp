// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A JACK client pair for the real-time smoke test: "quenzel_tone" plays a
// test tone into a plugin host's two inputs and "quenzel_record" records
// the host's two outputs, in the same cycles (the graph has no loop, so no
// cycle of delay). Each sample of the tone is a function of its absolute
// frame time, so the recording can be checked against the engine's output
// for the same tone, bit for bit, once the filter has filled with it.
//
//   jack_tone_probe CLIENT SECONDS OUT.wav SYMBOL=VALUE...
//
// CLIENT is the host's JACK client (ports in_l, in_r, out_l, out_r); the set
// is the one the host was given. Prints the latency the host reports to
// JACK for its ports, the tone's levels before and after, and fails unless
// the latency is the set's and the recording is the engine's output.
#include <jack/jack.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "quenzel_engine.h"

namespace {

// 1 kHz in the band the test passes, 100 Hz and 9 kHz outside it; the
// right channel's tones start at other phases.
float Tone(uint64_t frame, int channel, double rate) {
    const double t = static_cast<double>(frame) / rate;
    const double phase = channel * 1.3;
    return static_cast<float>(0.2 * std::sin(2 * M_PI * 1000 * t + phase) +
                              0.2 * std::sin(2 * M_PI * 100 * t + phase) +
                              0.2 * std::sin(2 * M_PI * 9000 * t + phase));
}

struct Probe {
    jack_client_t* tone = nullptr;
    jack_client_t* record = nullptr;
    jack_port_t* out[2] = {};
    jack_port_t* in[2] = {};
    double rate = 0;
    std::vector<float> recording[2];  // preallocated: the callback only writes
    std::atomic<std::size_t> recorded{0};
    std::atomic<bool> recordingOn{false};
    uint64_t firstFrame = 0;  // absolute frame time of recording[.][0]
    std::atomic<int> xruns{0};
};

int CountXrun(void* arg) {
    static_cast<Probe*>(arg)->xruns.fetch_add(1);
    return 0;
}

int PlayTone(jack_nframes_t frames, void* arg) {
    auto* p = static_cast<Probe*>(arg);
    const uint64_t start = jack_last_frame_time(p->tone);
    for (int c = 0; c < 2; ++c) {
        auto* buffer = static_cast<float*>(jack_port_get_buffer(p->out[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) buffer[i] = Tone(start + i, c, p->rate);
    }
    return 0;
}

int Record(jack_nframes_t frames, void* arg) {
    auto* p = static_cast<Probe*>(arg);
    if (!p->recordingOn.load(std::memory_order_acquire)) return 0;
    const std::size_t at = p->recorded.load(std::memory_order_relaxed);
    if (at == p->recording[0].size()) return 0;  // full: the main thread owns it now
    if (at == 0) p->firstFrame = jack_last_frame_time(p->record);
    const std::size_t n = std::min<std::size_t>(frames, p->recording[0].size() - at);
    for (int c = 0; c < 2; ++c) {
        const auto* buffer = static_cast<const float*>(jack_port_get_buffer(p->in[c], frames));
        std::memcpy(p->recording[c].data() + at, buffer, n * sizeof(float));
    }
    p->recorded.store(at + n, std::memory_order_release);
    return 0;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "jack_tone_probe: %s\n", why.c_str());
    std::exit(1);
}

jack_client_t* Open(const char* name) {
    jack_status_t status;
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr) Fail(std::string("cannot open JACK client ") + name);
    return client;
}

// Goertzel: the level of one frequency in a signal, as an amplitude.
double Level(const std::vector<float>& x, double frequency, double rate) {
    const double w = 2 * M_PI * frequency / rate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (const float v : x) {
        const double s = static_cast<double>(v) + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2 * std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / static_cast<double>(x.size());
}

jack_nframes_t ReportedLatency(jack_client_t* client, const std::string& host) {
    jack_nframes_t reported = 0;
    for (const char* port : {":in_l", ":in_r", ":out_l", ":out_r"}) {
        jack_port_t* handle = jack_port_by_name(client, (host + port).c_str());
        if (handle == nullptr) Fail("no port " + host + port);
        for (const auto mode : {JackCaptureLatency, JackPlaybackLatency}) {
            jack_latency_range_t range;
            jack_port_get_latency_range(handle, mode, &range);
            reported = std::max(reported, range.max);
        }
    }
    return reported;
}

FilterParameters Parse(int argc, char** argv, double rate) {
    FilterParameters p{2,       Lowpass, Rectangular, static_cast<float>(rate),
                       3000.0f, 0.0f,    1.0f,        2000.0f};
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const std::size_t eq = a.find('=');
        const float v = std::strtof(a.c_str() + eq + 1, nullptr);
        const std::string s = a.substr(0, eq);
        if (s == "type")
            p.FilterType = static_cast<int32_t>(v);
        else if (s == "window")
            p.WindowType = static_cast<int32_t>(v);
        else if (s == "fc1")
            p.Fc1 = v;
        else if (s == "fc2")
            p.Fc2 = v;
        else if (s == "df")
            p.dF = v;
        else if (s == "gain")
            p.Gain = v;
        else
            Fail("unknown control " + s);
    }
    return p;
}

void WriteWav(const char* path, const std::vector<float> (&channels)[2], std::size_t frames,
              int rate) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (f == nullptr) Fail(std::string("cannot write ") + path);
    std::vector<float> interleaved(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            interleaved[2 * i + static_cast<std::size_t>(c)] = channels[c][i];
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) Fail("usage: jack_tone_probe CLIENT SECONDS OUT.wav SYMBOL=VALUE...");
    const std::string host = argv[1];
    const double seconds = std::atof(argv[2]);

    Probe p;
    p.tone = Open("quenzel_tone");
    p.record = Open("quenzel_record");
    p.rate = jack_get_sample_rate(p.tone);
    const FilterParameters set = Parse(argc - 4, argv + 4, p.rate);
    const auto frames = static_cast<std::size_t>(seconds * p.rate);
    for (auto& r : p.recording) r.assign(frames, 0.0f);
    const char* side[2] = {"l", "r"};
    for (int c = 0; c < 2; ++c) {
        p.out[c] = jack_port_register(p.tone, (std::string("out_") + side[c]).c_str(),
                                      JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        p.in[c] = jack_port_register(p.record, (std::string("in_") + side[c]).c_str(),
                                     JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(p.tone, PlayTone, &p);
    jack_set_process_callback(p.record, Record, &p);
    jack_set_xrun_callback(p.record, CountXrun, &p);
    if (jack_activate(p.tone) != 0 || jack_activate(p.record) != 0)
        Fail("cannot activate the clients");
    for (int c = 0; c < 2; ++c) {
        const std::string s = side[c];
        if (jack_connect(p.tone, ("quenzel_tone:out_" + s).c_str(), (host + ":in_" + s).c_str()) !=
                0 ||
            jack_connect(p.record, (host + ":out_" + s).c_str(),
                         ("quenzel_record:in_" + s).c_str()) != 0)
            Fail("cannot connect to " + host + ":in_" + s + " / out_" + s);
    }

    // The engine's kernel for the set, to know the latency to expect.
    const char* message = nullptr;
    QuenzelFilter* filter = quenzel_filter_new(&set, &message);
    if (filter == nullptr) Fail(std::string("the engine rejects the set: ") + message);
    const auto taps = static_cast<std::size_t>(quenzel_filter_tap_count(filter));
    const int32_t latency = quenzel_filter_latency(filter);

    // The host's latency as JACK has it for the host's ports; a set just
    // changed reaches JACK a few cycles later.
    jack_nframes_t reported = 0;
    for (int attempt = 0; attempt < 150 && reported != static_cast<jack_nframes_t>(latency);
         ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reported = ReportedLatency(p.tone, host);
    }

    // Let the filter fill with the tone, then record. A cycle JACK missed
    // (an xrun: the machine was too busy to keep time) breaks the stream
    // through no fault of the plugin's; such a recording is made again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int attempts = 0, xruns = 0;
    do {
        if (++attempts > 20) Fail("JACK kept missing cycles (xruns); the machine is too busy");
        p.recorded.store(0);
        const int before = p.xruns.load();
        p.recordingOn.store(true, std::memory_order_release);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * 4 + 5);
        while (p.recorded.load(std::memory_order_acquire) < frames) {
            if (std::chrono::steady_clock::now() > deadline)
                Fail("JACK stopped running the clients");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        p.recordingOn.store(false, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // late xrun notices
        xruns = p.xruns.load() - before;
        if (xruns > 0) std::printf("%d xruns while recording: recording again\n", xruns);
    } while (xruns > 0);
    jack_deactivate(p.record);
    jack_deactivate(p.tone);
    jack_client_close(p.record);
    jack_client_close(p.tone);
    WriteWav(argv[3], p.recording, frames, static_cast<int>(p.rate));

    // The engine on the same tone, started early enough to be full of it.
    std::vector<float> x(2 * (taps + frames)), y(x.size());
    const uint64_t from = p.firstFrame - taps;
    for (std::size_t i = 0; i < taps + frames; ++i)
        for (int c = 0; c < 2; ++c)
            x[2 * i + static_cast<std::size_t>(c)] = Tone(from + i, c, p.rate);
    quenzel_filter_process(filter, x.data(), y.data(), taps + frames);
    quenzel_filter_free(filter);

    std::vector<float> input(frames), output(frames);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float expected = y[2 * (taps + i) + static_cast<std::size_t>(c)];
            if (std::memcmp(&expected, &p.recording[c][i], sizeof expected) != 0) ++mismatches;
        }
        input[i] = x[2 * (taps + i)];
        output[i] = p.recording[0][i];
    }
    std::printf("JACK: %.0f Hz; recorded %zu frames from frame %llu into %s\n", p.rate, frames,
                static_cast<unsigned long long>(p.firstFrame), argv[3]);
    std::printf("latency: the host reports %u frames to JACK; the set has %zu taps, latency %d\n",
                reported, taps, latency);
    for (const double f : {100.0, 1000.0, 9000.0})
        std::printf("%6.0f Hz: in %.4f, out %.4f (%+.1f dB)\n", f, Level(input, f, p.rate),
                    Level(output, f, p.rate),
                    20 * std::log10(Level(output, f, p.rate) / Level(input, f, p.rate)));
    std::printf("recording against the engine: %zu of %zu samples differ\n", mismatches,
                2 * frames);
    if (reported != static_cast<jack_nframes_t>(latency)) Fail("the host reports another latency");
    if (mismatches != 0) Fail("the recording is not the engine's output");
    return 0;
}
