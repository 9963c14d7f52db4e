// A Windows program's view of quenzel_engine.dll: loaded by name, used only
// through its exports, every call made at alternating stack phases. Several
// filters run side by side with their blocks interleaved at random sizes,
// in place and not, each stream bit for bit the plain loop over the filter's
// taps; the taps of a parameter set are the ones Quenzel.dll installs for
// it, read through its own exports.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "engine_exports.h"
#include "host_support.h"
#include "module_path.h"
#include "quenzel_engine.h"
#include "stack_phase.h"

namespace {

using host::Bits;
using host::ReferenceFilter;
using host::Signal;

host::EngineExports engine{};
const void* hostSet = nullptr;
const void* hostApply = nullptr;
const void* hostGet = nullptr;

std::uintptr_t nextPhase = 0;

std::uintptr_t Call(const void* fn, std::uintptr_t a = 0, std::uintptr_t b = 0, std::uintptr_t c = 0,
                    std::uintptr_t d = 0) {
    const std::uintptr_t args[4] = {a, b, c, d};
    const std::uintptr_t phase = nextPhase;
    nextPhase ^= 16;
    return CallWithStackPhase4(fn, args, phase);
}

std::uintptr_t Arg(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The engine's calls, typed as a C caller sees them.
using Filter = std::uintptr_t;  // a QuenzelFilter*, 0 for NULL

Filter New(const FilterParameters* p, const char** message) { return Call(engine.create, Arg(p), Arg(message)); }
Filter NewWithTaps(const float* taps, std::int32_t count, std::int32_t channels, const char** message) {
    return Call(engine.createWithTaps, Arg(taps), static_cast<std::uint32_t>(count),
                static_cast<std::uint32_t>(channels), Arg(message));
}
Filter NewDesigned(const FilterParameters* p, std::int32_t taps, float beta, const char** message) {
    return Call(engine.createDesigned, Arg(p), static_cast<std::uint32_t>(taps), Bits(beta), Arg(message));
}
void Free(Filter f) { Call(engine.destroy, f); }
void Process(Filter f, const float* in, float* out, std::size_t frames) {
    Call(engine.process, f, Arg(in), Arg(out), frames);
}
void Reset(Filter f) { Call(engine.reset, f); }
void Prime(Filter f, const float* in, std::size_t frames) { Call(engine.prime, f, Arg(in), frames); }
std::int32_t Int(std::uintptr_t r) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(r)); }
std::int32_t TapCount(Filter f) { return Int(Call(engine.tapCount, f)); }
std::int32_t Channels(Filter f) { return Int(Call(engine.channels, f)); }
std::int32_t Latency(Filter f) { return Int(Call(engine.latency, f)); }
void SetThreads(Filter f, std::int32_t threads) { Call(engine.setThreads, f, static_cast<std::uint32_t>(threads)); }
std::int32_t Threads(Filter f) { return Int(Call(engine.threads, f)); }
std::vector<float> Taps(Filter f) {
    const auto* p = reinterpret_cast<const float*>(Call(engine.taps, f));
    const std::int32_t n = TapCount(f);
    return p != nullptr && n > 0 ? std::vector<float>(p, p + n) : std::vector<float>{};
}

// Channel 0 of Quenzel.dll's response to a unit impulse after `p` is set:
// frame k is the tap h[k] (a tap of -0 reads back as +0).
std::vector<float> HostImpulseResponse(const FilterParameters& p, std::size_t frames) {
    const std::size_t C = static_cast<std::size_t>(p.Channels);
    CallWithStackPhase(hostSet, Arg(&p), 0, nextPhase);
    std::vector<float> block(frames * C, 0.0f);
    block[0] = 1.0f;
    CallWithStackPhase(hostApply, Arg(block.data()), static_cast<std::uint32_t>(block.size() * sizeof(float)),
                       nextPhase ^ 16);
    std::vector<float> h(frames);
    for (std::size_t k = 0; k < frames; ++k) h[k] = block[k * C];
    return h;
}

struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    std::uint32_t Below(std::uint32_t n) { return (Next() >> 8) % n; }
};

// Index of the first sample whose bits differ, or size when none does.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i])) return i;
    return a.size();
}

bool SameStream(const char* what, const std::vector<float>& got, const std::vector<float>& expected) {
    if (!CHECK_MSG(got.size() == expected.size(), "%s: %zu samples, expected %zu", what, got.size(),
                   expected.size()))
        return false;
    const std::size_t at = FirstDifference(got, expected);
    return CHECK_MSG(at == got.size(), "%s: sample %zu of %zu is 0x%08X, the plain loop gives 0x%08X", what, at,
                     got.size(), Bits(got[at]), Bits(expected[at]));
}

struct Design {
    const char* name;
    FilterParameters p;
};

const Design Designs[] = {
    {"mono Kaiser lowpass", {1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 500.0f}},
    {"stereo Hamming bandpass", {2, Bandpass, Hamming, 48000.0f, 400.0f, 4000.0f, 2.0f, 900.0f}},
    {"3 channels Blackman bandstop", {3, Bandstop, Blackman, 96000.0f, 1000.0f, 9000.0f, 1.0f, 2500.0f}},
    {"5 channels Hann highpass", {5, Highpass, Hann, 44100.0f, 5000.0f, 0.0f, 0.5f, 1500.0f}},
    {"4 channels rectangular lowpass", {4, Lowpass, Rectangular, 22050.0f, 2500.0f, 0.0f, 1.0f, 700.0f}},
};
constexpr std::size_t ImpulseFrames = 2048;

bool ResolveEngine(HMODULE m) {
    const char* missing = host::ResolveEngineExports(m, engine);
    CHECK_MSG(missing == nullptr, "%s not exported", missing);
    CHECK(GetProcAddress(m, "DllMain") == nullptr);
    CHECK(GetProcAddress(m, "fnFiltersSetParameters") == nullptr);
    return missing == nullptr;
}

void CheckVersion() {
    check::Section("quenzel_version");
    const auto* version = reinterpret_cast<const char*>(Call(engine.version));
    if (CHECK(version != nullptr)) CHECK_MSG(std::strcmp(version, QUENZEL_PROJECT_VERSION) == 0, "\"%s\"", version);
}

// Before any set is given: the engine's default set is every byte of the
// one Quenzel.dll holds from its load on.
void CheckDefaultParameters() {
    check::Section("quenzel_default_parameters is Quenzel.dll's load-time set");
    FilterParameters fromEngine;
    FilterParameters atLoad;
    std::memset(&fromEngine, 0x5A, sizeof fromEngine);
    std::memset(&atLoad, 0xA5, sizeof atLoad);
    Call(engine.defaultParameters, Arg(&fromEngine));
    CallWithStackPhase(hostGet, Arg(&atLoad), 0, nextPhase);
    CHECK(std::memcmp(&fromEngine, &atLoad, sizeof atLoad) == 0);
    Call(engine.defaultParameters, 0);
    const Filter f = New(&fromEngine, nullptr);
    if (CHECK(f != 0)) CHECK_MSG(TapCount(f) == 45, "%d taps", TapCount(f));
    Free(f);
}

// Each design's taps against Quenzel.dll's for the same set; the getters.
void CheckTapsMatchTheHostLibrary() {
    check::Section("taps of a parameter set are those Quenzel.dll installs; channels and latency");
    for (const Design& d : Designs) {
        const char* message = nullptr;
        const Filter f = New(&d.p, &message);
        if (!CHECK_MSG(f != 0, "%s rejected: %s", d.name, message != nullptr ? message : "(no message)")) continue;
        CHECK(message != nullptr && std::strcmp(message, "No Error") == 0);
        const std::vector<float> taps = Taps(f);
        const std::size_t N = taps.size();
        CHECK_MSG(N % 2 == 1 && N < ImpulseFrames, "%s: %zu taps", d.name, N);
        CHECK(Channels(f) == d.p.Channels);
        CHECK_MSG(Latency(f) == static_cast<std::int32_t>((N - 1) / 2), "%s: latency %d for %zu taps", d.name,
                  Latency(f), N);
        const std::vector<float> h = HostImpulseResponse(d.p, ImpulseFrames);
        std::size_t differ = 0;
        for (std::size_t k = 0; k < ImpulseFrames; ++k) {
            const float tap = k < N ? taps[k] : 0.0f;
            const bool same = Bits(h[k]) == Bits(tap) || (h[k] == 0.0f && tap == 0.0f);
            if (!same && differ++ == 0)
                std::printf("    %s: tap %zu is %a in the engine, %a in Quenzel.dll\n", d.name, k,
                            static_cast<double>(tap), static_cast<double>(h[k]));
        }
        CHECK_MSG(differ == 0, "%s: %zu of %zu taps differ", d.name, differ, N);
        Free(f);
    }

    // The caller's own taps: copied, and the latency of an even count.
    const float own[] = {0.5f, -0.25f, 1.0f, 0.125f};
    Filter f = NewWithTaps(own, 4, 3, nullptr);
    if (CHECK(f != 0)) {
        const std::vector<float> taps = Taps(f);
        CHECK(taps.size() == 4 && std::memcmp(taps.data(), own, sizeof own) == 0);
        CHECK(Channels(f) == 3 && Latency(f) == 1);
        Free(f);
    }
    f = NewWithTaps(own, 1, 1, nullptr);
    if (CHECK(f != 0)) {
        CHECK(TapCount(f) == 1 && Latency(f) == 0);
        Free(f);
    }
    // An explicit design: the tap count asked for.
    const FilterParameters kaiser{2, Bandpass, Kaiser, 44100.0f, 400.0f, 6000.0f, 1.0f, 0.0f};
    f = NewDesigned(&kaiser, 301, 9.5f, nullptr);
    if (CHECK(f != 0)) {
        CHECK(TapCount(f) == 301 && Latency(f) == 150 && Channels(f) == 2);
        Free(f);
    }
}

struct Stream {
    const char* name;
    Filter filter = 0;
    std::size_t channels = 0;
    std::vector<float> taps;
    std::vector<float> input;
    std::vector<float> output;
    std::size_t at = 0;  // samples done
};

// The streams side by side: one design per row of Designs, the caller's own
// taps and an explicit Kaiser design.
std::vector<Stream> OpenStreams(std::size_t frames) {
    std::vector<Stream> streams;
    for (const Design& d : Designs) {
        Stream s;
        s.name = d.name;
        s.filter = New(&d.p, nullptr);
        streams.push_back(s);
    }
    const std::vector<float> own = Signal(33, 77);
    Stream mine;
    mine.name = "6 channels, 33 taps of the caller's";
    mine.filter = NewWithTaps(own.data(), 33, 6, nullptr);
    streams.push_back(mine);
    const FilterParameters kaiser{2, Bandpass, Kaiser, 44100.0f, 400.0f, 6000.0f, 1.0f, 0.0f};
    Stream designed;
    designed.name = "stereo Kaiser bandpass, 301 taps, beta 9.5";
    designed.filter = NewDesigned(&kaiser, 301, 9.5f, nullptr);
    streams.push_back(designed);
    std::uint32_t seed = 1;
    for (Stream& s : streams) {
        if (!CHECK_MSG(s.filter != 0, "%s: no filter", s.name)) continue;
        s.channels = static_cast<std::size_t>(Channels(s.filter));
        s.taps = Taps(s.filter);
        s.input = Signal(frames * s.channels, seed++);
        s.output.assign(s.input.size(), 0.0f);
    }
    return streams;
}

// Feeds every stream to its end in blocks of 0 to maxFrames frames, the
// streams taken in random order, each block in place or into a separate
// buffer at random.
void FeedInterleaved(std::vector<Stream>& streams, std::size_t maxFrames, Lcg& rng) {
    for (;;) {
        std::vector<Stream*> open;
        for (Stream& s : streams)
            if (s.filter != 0 && s.at < s.input.size()) open.push_back(&s);
        if (open.empty()) return;
        Stream& s = *open[rng.Below(static_cast<std::uint32_t>(open.size()))];
        const std::size_t left = (s.input.size() - s.at) / s.channels;
        std::size_t frames = rng.Below(static_cast<std::uint32_t>(maxFrames + 1));
        if (frames > left) frames = left;
        float* out = s.output.data() + s.at;
        if (rng.Below(2) == 0) {
            std::memcpy(out, s.input.data() + s.at, frames * s.channels * sizeof(float));
            Process(s.filter, out, out, frames);
        } else {
            Process(s.filter, s.input.data() + s.at, out, frames);
        }
        s.at += frames * s.channels;
    }
}

void CheckInterleavedStreams() {
    check::Section("seven filters, blocks interleaved at random sizes, in place and not: the plain loop");
    std::vector<Stream> streams = OpenStreams(9000);
    Lcg rng{2024};
    // Up to 3000 frames: in place, a block of several channels goes through
    // the scratch buffer in pieces.
    FeedInterleaved(streams, 3000, rng);
    for (const Stream& s : streams)
        if (s.filter != 0) SameStream(s.name, s.output, ReferenceFilter(s.taps, s.channels, s.input));

    check::Section("reset: the next block starts a stream from silence");
    for (Stream& s : streams) {
        if (s.filter == 0) continue;
        Reset(s.filter);
        s.input = Signal(s.input.size() / 3, 500 + static_cast<std::uint32_t>(s.channels));
        s.output.assign(s.input.size(), 0.0f);
        s.at = 0;
    }
    FeedInterleaved(streams, 700, rng);
    for (const Stream& s : streams)
        if (s.filter != 0) SameStream(s.name, s.output, ReferenceFilter(s.taps, s.channels, s.input));

    check::Section("prime: primed with the frames so far, a filter continues the stream");
    for (Stream& s : streams) {
        if (s.filter == 0) continue;
        const std::size_t C = s.channels;
        const std::size_t frames = s.input.size() / C;
        const std::size_t split = frames / 2;
        const std::vector<float> expected = ReferenceFilter(s.taps, C, s.input);
        Reset(s.filter);
        Prime(s.filter, s.input.data(), split);
        std::vector<float> tail(s.input.size() - split * C);
        Process(s.filter, s.input.data() + split * C, tail.data(), frames - split);
        SameStream(s.name, tail, std::vector<float>(expected.begin() + static_cast<std::ptrdiff_t>(split * C),
                                                    expected.end()));
        // Primed with nothing: silence, as after a reset.
        Prime(s.filter, nullptr, 10);
        std::vector<float> fresh(s.input.size());
        Process(s.filter, s.input.data(), fresh.data(), frames);
        SameStream(s.name, fresh, expected);
    }
    for (const Stream& s : streams) Free(s.filter);
}

// Offline work on the filter's own pool of Windows threads: every output
// the same sum in the same order as on one thread, in place and not, blocks
// long enough to be split and one too short for it.
void CheckOwnThreads() {
    check::Section("quenzel_filter_set_threads: a pool of four gives the plain loop's bits; zero follows the affinity mask");
    const FilterParameters p{2, Bandpass, Kaiser, 44100.0f, 500.0f, 6000.0f, 1.0f, 400.0f};
    const Filter f = New(&p, nullptr);
    if (!CHECK(f != 0)) return;
    SetThreads(f, 4);
    CHECK_MSG(Threads(f) > 1, "%d thread(s)", Threads(f));
    const std::vector<float> x = Signal(2 * 24000, 99);
    const std::vector<float> expected = ReferenceFilter(Taps(f), 2, x);
    std::vector<float> y(x.size(), 0.0f);
    Process(f, x.data(), y.data(), 10000);
    Process(f, x.data() + 20000, y.data() + 20000, 100);
    std::memcpy(y.data() + 20200, x.data() + 20200, (x.size() - 20200) * sizeof(float));
    Process(f, y.data() + 20200, y.data() + 20200, 13900);
    SameStream("stereo Kaiser bandpass on four threads", y, expected);
    SetThreads(f, 1);
    CHECK(Threads(f) == 1);

    // Zero: one thread per processor of the process's affinity mask.
    DWORD_PTR process = 0, system = 0;
    if (CHECK(GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) &&
        (process & (process - 1)) != 0) {
        // The two lowest processors of the mask.
        const DWORD_PTR lowest = process & (~process + 1);
        const DWORD_PTR rest = process & ~lowest;
        const DWORD_PTR pair = lowest | (rest & (~rest + 1));
        if (CHECK(SetProcessAffinityMask(GetCurrentProcess(), pair) != 0)) {
            SetThreads(f, 0);
            CHECK_MSG(Threads(f) == 2, "%d thread(s) on two allowed processors", Threads(f));
            CHECK(SetProcessAffinityMask(GetCurrentProcess(), process) != 0);
        }
    }
    Free(f);
}

// The partitioned method in the DLL, which has no FFTW: the convolution, to
// the method's stated error against float64 (the plain float loop's own
// error is of that order), for blocks of any size around
// max_block, in place and not; refusals carry their status. Its five
// arguments are more than the stack-phase caller passes, so it is called
// directly.
void CheckPartitioned() {
    check::Section("quenzel_filter_new_partitioned: the float64 convolution to 1e-6 of full scale");
    using NewPartitioned = Filter (*)(const float*, std::int32_t, std::int32_t, std::int32_t, QuenzelStatus*);
    const auto create = reinterpret_cast<NewPartitioned>(engine.createPartitioned);
    const std::size_t C = 3, frames = 12000;
    std::vector<float> h = Signal(5000, 7);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] *= std::exp(-4.0f * static_cast<float>(k) / 5000.0f);
    QuenzelStatus status = QUENZEL_NO_MEMORY;
    const Filter f = create(h.data(), 5000, 3, 64, &status);
    if (!CHECK(f != 0 && status == QUENZEL_OK)) return;
    CHECK(TapCount(f) == 5000 && Channels(f) == 3 && Latency(f) == 2499);
    const std::vector<float> x = Signal(C * frames, 77);
    std::vector<double> expected(x.size(), 0.0);
    for (std::size_t j = 0; j < frames; ++j)
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t k = 0; k < h.size() && k <= j; ++k)
                expected[j * C + c] += static_cast<double>(h[k]) * static_cast<double>(x[(j - k) * C + c]);
    std::vector<float> y = x;
    Lcg rng{5};
    for (std::size_t at = 0; at < frames;) {
        std::size_t n = rng.Below(200);
        if (n > frames - at) n = frames - at;
        if (rng.Below(2) == 0) {
            Process(f, y.data() + at * C, y.data() + at * C, n);
        } else {
            std::vector<float> out(n * C);
            Process(f, x.data() + at * C, out.data(), n);
            std::memcpy(y.data() + at * C, out.data(), out.size() * sizeof(float));
        }
        at += n;
    }
    double error = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        error = std::fmax(error, std::fabs(static_cast<double>(y[i]) - expected[i]));
        scale = std::fmax(scale, std::fabs(expected[i]));
    }
    CHECK_MSG(error < 1e-6 * scale, "error %.3g of full scale", error / scale);
    Free(f);
    status = QUENZEL_OK;
    CHECK(create(h.data(), 5000, 3, 0, &status) == 0 && status == QUENZEL_BAD_ARGUMENT);
    CHECK(create(h.data(), 0, 3, 64, &status) == 0 && status == QUENZEL_BAD_TAPS);
}

// The first line of a message: the reason, without its condition.
std::string Reason(const char* message) {
    if (message == nullptr) return "(none)";
    const char* end = std::strchr(message, '\n');
    return end != nullptr ? std::string(message, end) : std::string(message);
}

void CheckBadArguments() {
    check::Section("rejected sets and bad arguments: NULL and the reason");
    struct Rejection {
        const char* name;
        Filter (*make)(const char** message);
        const char* reason;
    };
    static const float taps[] = {0.25f, 0.5f, 0.25f};
    static const float nanTap[] = {0.25f, NAN, 0.25f};
    static const float infTap[] = {0.25f, 0.5f, -INFINITY};
    static const std::vector<float> longTaps(4097, 0.001f);
    static const FilterParameters good{1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f};
    static const FilterParameters fc1High{1, Lowpass, Hamming, 44100.0f, 30000.0f, 0.0f, 1.0f, 1000.0f};
    static const FilterParameters noChannels{0, Lowpass, Hamming, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f};
    static const FilterParameters tooLong{64, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 25.0f};
    const Rejection rejections[] = {
        {"new(NULL)", [](const char** m) { return New(nullptr, m); }, "No parameters or taps given."},
        {"new, Fc1 above Fs/2", [](const char** m) { return New(&fc1High, m); },
         "Wrong first corner frequency (Fc1) specified."},
        {"new, no channels", [](const char** m) { return New(&noChannels, m); },
         "Wrong number of channels specified."},
        {"new, taps x channels beyond the history", [](const char** m) { return New(&tooLong, m); },
         "Filter too long for the history buffer."},
        {"new_designed(NULL)", [](const char** m) { return NewDesigned(nullptr, 11, 5.0f, m); },
         "No parameters or taps given."},
        {"new_designed, even tap count", [](const char** m) { return NewDesigned(&good, 100, 5.0f, m); },
         "Wrong number of taps specified."},
        {"new_designed, no taps", [](const char** m) { return NewDesigned(&good, 0, 5.0f, m); },
         "Wrong number of taps specified."},
        {"new_designed, Kaiser beta below 0", [](const char** m) { return NewDesigned(&good, 11, -1.0f, m); },
         "Wrong Kaiser beta specified."},
        {"new_designed, Kaiser beta NaN", [](const char** m) { return NewDesigned(&good, 11, NAN, m); },
         "Wrong Kaiser beta specified."},
        {"new_designed, beyond 16777216 samples", [](const char** m) { return NewDesigned(&good, 16777217, 5.0f, m); },
         "Filter too long for the history buffer."},
        {"new_with_taps(NULL)", [](const char** m) { return NewWithTaps(nullptr, 3, 1, m); }, "No parameters or taps given."},
        {"new_with_taps, 0 taps", [](const char** m) { return NewWithTaps(taps, 0, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, 0 channels", [](const char** m) { return NewWithTaps(taps, 3, 0, m); },
         "Wrong number of channels specified."},
        {"new_with_taps, a NaN tap", [](const char** m) { return NewWithTaps(nanTap, 3, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, an infinite tap", [](const char** m) { return NewWithTaps(infTap, 3, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, beyond 16777216 samples",
         [](const char** m) { return NewWithTaps(longTaps.data(), 4097, 4096, m); },
         "Filter too long for the history buffer."},
    };
    for (const Rejection& r : rejections) {
        const char* message = nullptr;
        const Filter f = r.make(&message);
        CHECK_MSG(f == 0, "%s: a filter", r.name);
        CHECK_MSG(Reason(message) == r.reason, "%s: \"%s\", expected \"%s\"", r.name, Reason(message).c_str(),
                  r.reason);
        CHECK_MSG(r.make(nullptr) == 0, "%s, without a message pointer: a filter", r.name);
    }
    // Beta is read by the Kaiser window only.
    const FilterParameters hamming{1, Lowpass, Hamming, 44100.0f, 3000.0f, 0.0f, 1.0f, 0.0f};
    const Filter ignoresBeta = NewDesigned(&hamming, 11, -1.0f, nullptr);
    CHECK(ignoresBeta != 0);
    Free(ignoresBeta);

    check::Section("NULL filters and buffers do nothing; the stream goes on untouched");
    Free(0);
    Reset(0);
    Prime(0, taps, 3);
    CHECK(TapCount(0) == 0 && Channels(0) == 0 && Latency(0) == 0);
    CHECK(Call(engine.taps, 0) == 0);
    std::vector<float> untouched(64, 0.75f);
    Process(0, untouched.data(), untouched.data(), 16);

    const FilterParameters band{2, Bandpass, Hann, 44100.0f, 500.0f, 5000.0f, 1.0f, 1200.0f};
    const Filter f = New(&band, nullptr);
    if (!CHECK(f != 0)) return;
    const std::vector<float> h = Taps(f);
    const std::vector<float> x = Signal(2 * 1000, 41);
    const std::vector<float> expected = ReferenceFilter(h, 2, x);
    std::vector<float> y(x.size(), 0.0f);
    Process(f, x.data(), y.data(), 400);
    Process(f, nullptr, untouched.data(), 16);
    Process(f, x.data(), nullptr, 16);
    Process(f, x.data(), untouched.data(), 0);
    Process(f, x.data(), untouched.data(), SIZE_MAX);  // no such buffer: refused before any access
    Process(f, x.data() + 800, y.data() + 800, 600);
    CHECK(std::vector<float>(64, 0.75f) == untouched);
    SameStream("stereo Hann bandpass around refused calls", y, expected);
    Free(f);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string enginePath = host::ModulePath(argc, argv, "quenzel_engine.dll");
    const std::string hostPath = host::ModulePath(argc, argv, "Quenzel.dll");
    check::Section("LoadLibrary(\"quenzel_engine.dll\") and LoadLibrary(\"Quenzel.dll\")");
    const HMODULE engineModule = LoadLibraryA(enginePath.c_str());
    const HMODULE hostModule = LoadLibraryA(hostPath.c_str());
    if (!CHECK_MSG(engineModule != nullptr && hostModule != nullptr, "error %lu", GetLastError()))
        return check::Finish();
    char path[MAX_PATH] = {};
    GetModuleFileNameA(engineModule, path, MAX_PATH);
    std::printf("loaded %s\n", path);
    hostSet = reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnFiltersSetParameters"));
    hostApply = reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnApplyFilterCallback"));
    hostGet = reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnFiltersGetParameters"));
    if (!CHECK(hostSet != nullptr && hostApply != nullptr && hostGet != nullptr) || !ResolveEngine(engineModule))
        return check::Finish();

    CheckVersion();
    CheckDefaultParameters();
    CheckTapsMatchTheHostLibrary();
    CheckInterleavedStreams();
    CheckOwnThreads();
    CheckPartitioned();
    CheckBadArguments();

    CHECK(FreeLibrary(engineModule) != 0);
    CHECK(FreeLibrary(hostModule) != 0);
    return check::Finish();
}
