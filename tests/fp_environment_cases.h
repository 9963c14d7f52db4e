// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What both floating-point environment tests (tests/host_fp_environment_test
// on Linux, tests/windows/fp_environment_test under wine) run every call in:
// the hosts' modes, designs of every window and response type, and every
// entry point of the engine that computes, each as a run whose results must
// be the same bits in every host mode as in the default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "quenzel.h"
#include "quenzel_engine.h"

namespace host {

struct HostMode {
    const char* name;
    std::uint16_t x87Control;
    std::uint16_t x87Raised;  // flags of masked x87 exceptions, raised before each call
    std::uint32_t mxcsr;
};

// Each rounding mode, flush-to-zero and denormals-are-zero, every exception
// unmasked with flags already raised, and the x87 words of hosts that set
// another precision or rounding, or unmask the precision exception, or
// invalid, zero-divide and overflow.
inline constexpr HostMode HostModes[] = {
    {"SSE round up (0x5F80)", 0x037F, 0x0000, 0x5F80},
    {"SSE round down (0x3F80)", 0x037F, 0x0000, 0x3F80},
    {"SSE round toward zero (0x7F80)", 0x037F, 0x0000, 0x7F80},
    {"SSE FTZ and DAZ (0x9FC0)", 0x037F, 0x0000, 0x9FC0},
    {"x87 round up at 24-bit precision (0x087F)", 0x087F, 0x0000, 0x1F80},
    {"x87 0x035F, SSE 0x0000 (every exception unmasked)", 0x035F, 0x0000, 0x0000},
    {"x87 0x1332 with inexact raised, SSE 0x0021 (invalid and inexact raised)", 0x1332, 0x0020,
     0x0021},
    {"x87 0x0372 with denormal and underflow raised, SSE 0xC061 (FTZ, DAZ, round up)", 0x0372,
     0x0012, 0xC061},
};

struct Design {
    const char* name;
    FilterParameters p;
};

inline constexpr Design Designs[] = {
    {"Hamming lowpass", {1, Lowpass, Hamming, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f}},
    {"Hann highpass", {2, Highpass, Hann, 48000.0f, 2000.0f, 0.0f, 1.0f, 1500.0f}},
    {"Blackman bandpass", {1, Bandpass, Blackman, 44100.0f, 500.0f, 5000.0f, 1.0f, 1200.0f}},
    {"rectangular bandstop", {1, Bandstop, Rectangular, 44100.0f, 1000.0f, 4000.0f, 1.0f, 900.0f}},
    {"Kaiser lowpass", {2, Lowpass, Kaiser, 96000.0f, 8000.0f, 0.0f, 2.0f, 2000.0f}},
};
inline constexpr std::size_t ImpulseFrames = 512;

// A unit impulse in channel 0, then silence, ImpulseFrames frames of p's channels.
inline std::vector<float> Impulse(const FilterParameters& p) {
    std::vector<float> block(ImpulseFrames * static_cast<std::size_t>(p.Channels), 0.0f);
    block[0] = 1.0f;
    return block;
}

// The engine's exports, found by name (dlsym, GetProcAddress) and called
// directly.
struct EngineApi {
    decltype(&quenzel_filter_create) create;
    decltype(&quenzel_filter_create_designed) createDesigned;
    decltype(&quenzel_filter_create_with_taps) createWithTaps;
    decltype(&quenzel_filter_create_fft) createFft;
    decltype(&quenzel_filter_new_partitioned) createPartitioned;
    decltype(&quenzel_judge) judge;
    decltype(&quenzel_judge_designed) judgeDesigned;
    decltype(&quenzel_filter_free) destroy;
    decltype(&quenzel_filter_process) process;
    decltype(&quenzel_filter_set_threads) setThreads;
    decltype(&quenzel_filter_reset) reset;
    decltype(&quenzel_filter_prime) prime;
    decltype(&quenzel_filter_history) history;
    decltype(&quenzel_filter_tap_count) tapCount;
    decltype(&quenzel_filter_taps) taps;
    decltype(&quenzel_minimum_phase) minimumPhase;
    decltype(&quenzel_frequency_response) frequencyResponse;
};

// Fills `api` through find(name) -> address: nullptr when every export is
// there, else the name of the first one missing.
template <class Find>
const char* ResolveEngineApi(Find&& find, EngineApi& api) {
    const char* missing = nullptr;
    const auto take = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(find(name));
        if (slot == nullptr && missing == nullptr) missing = name;
    };
    take(api.create, "quenzel_filter_create");
    take(api.createDesigned, "quenzel_filter_create_designed");
    take(api.createWithTaps, "quenzel_filter_create_with_taps");
    take(api.createFft, "quenzel_filter_create_fft");
    take(api.createPartitioned, "quenzel_filter_new_partitioned");
    take(api.judge, "quenzel_judge");
    take(api.judgeDesigned, "quenzel_judge_designed");
    take(api.destroy, "quenzel_filter_free");
    take(api.process, "quenzel_filter_process");
    take(api.setThreads, "quenzel_filter_set_threads");
    take(api.reset, "quenzel_filter_reset");
    take(api.prime, "quenzel_filter_prime");
    take(api.history, "quenzel_filter_history");
    take(api.tapCount, "quenzel_filter_tap_count");
    take(api.taps, "quenzel_filter_taps");
    take(api.minimumPhase, "quenzel_minimum_phase");
    take(api.frequencyResponse, "quenzel_frequency_response");
    return missing;
}

// What a run computed, each value as its bits, so that two runs compare
// exactly (NaN and signed zeros included).
struct Results {
    std::vector<std::uint64_t> words;

    void Add(std::int64_t v) { words.push_back(static_cast<std::uint64_t>(v)); }
    void Add(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        words.push_back(bits);
    }
    void Add(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        words.push_back(bits);
    }
    void Add(const std::vector<float>& v) {
        for (const float x : v) Add(x);
    }
    void Add(const std::vector<double>& v) {
        for (const double x : v) Add(x);
    }
};

// Values that differ between two runs (all of them if the counts differ).
inline std::size_t Differing(const Results& a, const Results& b) {
    if (a.words.size() != b.words.size())
        return a.words.size() > b.words.size() ? a.words.size() : b.words.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.words.size(); ++i) n += a.words[i] != b.words[i] ? 1 : 0;
    return n;
}

// A stream of `frames` frames of `channels` samples that every rounding
// mode rounds differently: thirds, sevenths and a slow decay.
inline std::vector<float> Stream(std::size_t frames, int32_t channels) {
    std::vector<float> v(frames * static_cast<std::size_t>(channels));
    float decay = 1.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = decay * (static_cast<float>(i % 7) / 7.0f - static_cast<float>(i % 3) / 3.0f);
        decay *= 0.9995f;
    }
    return v;
}

// Methods of filtering, each from the same taps: a filter made by `make`.
using MakeFilter = QuenzelFilter* (*)(const EngineApi&, const std::vector<float>&, int32_t);

inline QuenzelFilter* MakeDirect(const EngineApi& e, const std::vector<float>& h, int32_t C) {
    return e.createWithTaps(h.data(), static_cast<int32_t>(h.size()), C, nullptr);
}
inline QuenzelFilter* MakePooled(const EngineApi& e, const std::vector<float>& h, int32_t C) {
    QuenzelFilter* f = MakeDirect(e, h, C);
    if (f != nullptr) e.setThreads(f, 4);
    return f;
}
inline QuenzelFilter* MakeFft(const EngineApi& e, const std::vector<float>& h, int32_t C) {
    // Built without FFTW, QUENZEL_UNSUPPORTED: that run has nothing to filter.
    return e.createFft(h.data(), static_cast<int32_t>(h.size()), C, nullptr);
}
inline QuenzelFilter* MakePartitioned(const EngineApi& e, const std::vector<float>& h, int32_t C) {
    return e.createPartitioned(h.data(), static_cast<int32_t>(h.size()), C, 64, nullptr);
}

// The taps of a long Kaiser lowpass (883 taps), designed in the default mode
// by the caller of a run.
inline const FilterParameters LongDesign{1, Lowpass, Kaiser, 44100.0f, 5000.0f, 0.0f, 1.0f, 500.0f};

inline std::vector<float> TapsOf(const EngineApi& e, const FilterParameters& p) {
    QuenzelFilter* f = e.create(&p, nullptr);
    if (f == nullptr) return {};
    std::vector<float> h(e.taps(f), e.taps(f) + e.tapCount(f));
    e.destroy(f);
    return h;
}

// What the runs read, computed beforehand in the default mode: a run does
// no arithmetic of its own, so that only the library's shows in its results
// and its state.
struct Inputs {
    std::vector<float> taps = {};    // LongDesign's
    std::vector<float> before = {};  // 300 frames to prime with
    std::vector<float> stream = {};  // 8192 frames to filter
    std::vector<double> hz = {};     // 64 frequencies, 0 … 22050 Hz
};
constexpr int32_t StreamChannels = 2;

inline Inputs MakeInputs(const EngineApi& e) {
    Inputs in;
    in.taps = TapsOf(e, LongDesign);
    in.before = Stream(300, StreamChannels);
    in.stream = Stream(8192, StreamChannels);
    for (int i = 0; i < 64; ++i) in.hz.push_back(22050.0 * i / 63.0);
    return in;
}

// One filter method through process, prime, reset and history: the outputs
// of a primed start, a stream cut into blocks of several lengths, the
// history, and a block after a reset.
inline void RunMethod(const EngineApi& e, MakeFilter make, const Inputs& in, Results& r) {
    constexpr int32_t C = StreamChannels;
    const std::vector<float>& h = in.taps;
    QuenzelFilter* f = make(e, h, C);
    if (f == nullptr) {
        r.Add(std::int64_t{-1});
        return;
    }
    e.prime(f, in.before.data(), in.before.size() / C);
    std::vector<float> out(in.stream.size());
    std::size_t at = 0;
    for (const std::size_t frames :
         {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{1000}, std::size_t{7064}}) {
        e.process(f, in.stream.data() + at * C, out.data() + at * C, frames);
        at += frames;
    }
    r.Add(out);
    std::vector<float> kept(h.size() * C);
    r.Add(std::int64_t{e.history(f, kept.data(), static_cast<int32_t>(h.size()))});
    r.Add(kept);
    e.reset(f);
    e.process(f, in.stream.data(), out.data(), 4096);
    r.Add(out);
    e.destroy(f);
}

struct EntryPoint {
    const char* name;
    void (*run)(const EngineApi& e, const Inputs& in, Results& r);
};

// Every entry point of the engine that computes: the designs, filtering by
// each method, and the design tools.
inline const EntryPoint EntryPoints[] = {
    {"quenzel_filter_create, every design",
     [](const EngineApi& e, const Inputs&, Results& r) {
         for (const Design& d : Designs) {
             QuenzelStatus status = QUENZEL_OK;
             QuenzelFilter* f = e.create(&d.p, &status);
             r.Add(std::int64_t{status});
             if (f == nullptr) continue;
             r.Add(std::vector<float>(e.taps(f), e.taps(f) + e.tapCount(f)));
             e.destroy(f);
         }
     }},
    {"quenzel_filter_create_designed (Kaiser, 301 taps, beta 9.5)",
     [](const EngineApi& e, const Inputs&, Results& r) {
         const FilterParameters p{1, Bandpass, Kaiser, 44100.0f, 400.0f, 6000.0f, 1.0f, 0.0f};
         QuenzelStatus status = QUENZEL_OK;
         QuenzelFilter* f = e.createDesigned(&p, 301, 9.5f, &status);
         r.Add(std::int64_t{status});
         if (f == nullptr) return;
         r.Add(std::vector<float>(e.taps(f), e.taps(f) + e.tapCount(f)));
         e.destroy(f);
     }},
    {"quenzel_judge and quenzel_judge_designed",
     [](const EngineApi& e, const Inputs&, Results& r) {
         for (const Design& d : Designs) {
             int32_t taps = 0;
             r.Add(std::int64_t{e.judge(&d.p, &taps)});
             r.Add(std::int64_t{taps});
             r.Add(std::int64_t{e.judgeDesigned(&d.p, 101, 5.0f)});
         }
     }},
    {"direct form: process, prime, history, reset",
     [](const EngineApi& e, const Inputs& in, Results& r) { RunMethod(e, MakeDirect, in, r); }},
    {"4 threads: process, prime, history, reset",
     [](const EngineApi& e, const Inputs& in, Results& r) { RunMethod(e, MakePooled, in, r); }},
    {"FFT: process, prime, history, reset",
     [](const EngineApi& e, const Inputs& in, Results& r) { RunMethod(e, MakeFft, in, r); }},
    {"partitioned: process, prime, history, reset",
     [](const EngineApi& e, const Inputs& in, Results& r) {
         RunMethod(e, MakePartitioned, in, r);
     }},
    {"quenzel_minimum_phase (883 taps)",
     [](const EngineApi& e, const Inputs& in, Results& r) {
         std::vector<float> out(in.taps.size());
         r.Add(std::int64_t{
             e.minimumPhase(in.taps.data(), static_cast<int32_t>(in.taps.size()), out.data())});
         r.Add(out);
     }},
    {"quenzel_frequency_response (64 frequencies)",
     [](const EngineApi& e, const Inputs& in, Results& r) {
         std::vector<double> magnitude(in.hz.size()), phase(in.hz.size());
         e.frequencyResponse(in.taps.data(), static_cast<int32_t>(in.taps.size()), 44100.0,
                             in.hz.data(), in.hz.size(), magnitude.data(), phase.data());
         r.Add(magnitude);
         r.Add(phase);
     }},
};

}  // namespace host
