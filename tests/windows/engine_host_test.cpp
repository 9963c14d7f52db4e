// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A Windows program's view of quenzel_engine.dll: loaded by name, used only
// through its exports, every call made at alternating stack phases. Several
// filters run side by side with their blocks interleaved at random sizes,
// in place and not, each stream bit for bit the plain loop over the filter's
// taps; the taps of a parameter set are the ones Quenzel.dll installs for
// it, read through its own exports.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_exports.h"
#include "gtest_host.h"
#include "host_support.h"
#include "quenzel_engine.h"
#include "stack_phase.h"

namespace {

using host::Bits;
using host::ReferenceFilter;
using host::Signal;

// Loads both DLLs, keeps their entry points as bare addresses and, apart from the five-argument
// creator, calls them through a routine that sets the stack phase. The fixture fills these
// addresses once for the suite and stops a test whose addresses are missing. Thin wrappers turn
// typed arguments into the integers that routine takes. Filtered streams are then compared with a
// plain loop over the taps the filter itself reports, and designed taps with the impulse response
// of Quenzel.dll.
host::EngineExports engine{};
const void* hostSet = nullptr;
const void* hostApply = nullptr;
const void* hostGet = nullptr;

// Switches between 0 and 16. The Windows x64 convention aligns the stack to 16 bytes, so a caller
// may stand at either phase of a 32-byte boundary, and code that keeps wider vectors on the stack
// has to cope with both.
std::uintptr_t nextPhase = 0;

// Arguments a function does not take are passed as 0 and ignored by it. The phase is flipped after
// it is read, so two calls in a row through here run at different phases.
std::uintptr_t Call(const void* fn, std::uintptr_t a = 0, std::uintptr_t b = 0,
                    std::uintptr_t c = 0, std::uintptr_t d = 0) {
    const std::uintptr_t args[4] = {a, b, c, d};
    const std::uintptr_t phase = nextPhase;
    nextPhase ^= 16;
    return CallWithStackPhase4(fn, args, phase);
}

std::uintptr_t Arg(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The engine's calls, typed as a C caller sees them.
using Filter = std::uintptr_t;  // a QuenzelFilter*, 0 for NULL

Filter New(const FilterParameters* p, const char** message) {
    return Call(engine.create, Arg(p), Arg(message));
}
Filter NewWithTaps(const float* taps, std::int32_t count, std::int32_t channels,
                   const char** message) {
    // The counts go through uint32_t so that a negative one is not sign-extended: -1 becomes
    // 0x00000000FFFFFFFF. The callee reads the low 32 bits and sees -1 again.
    return Call(engine.createWithTaps, Arg(taps), static_cast<std::uint32_t>(count),
                static_cast<std::uint32_t>(channels), Arg(message));
}
Filter NewDesigned(const FilterParameters* p, std::int32_t taps, float beta, const char** message) {
    // beta travels as its bit pattern, since a conversion to an integer would turn 9.5 into 9. The
    // Windows x64 convention takes a float in third place from XMM2, so the phase caller has to
    // load that register too.
    return Call(engine.createDesigned, Arg(p), static_cast<std::uint32_t>(taps), Bits(beta),
                Arg(message));
}
void Free(Filter f) {
    Call(engine.destroy, f);
}
void Process(Filter f, const float* in, float* out, std::size_t frames) {
    Call(engine.process, f, Arg(in), Arg(out), frames);
}
void Reset(Filter f) {
    Call(engine.reset, f);
}
void Prime(Filter f, const float* in, std::size_t frames) {
    Call(engine.prime, f, Arg(in), frames);
}
// A function returning 32 bits leaves the upper half of the return register undefined, so it is
// cut off before the sign is read.
std::int32_t Int(std::uintptr_t r) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
}
std::int32_t TapCount(Filter f) {
    return Int(Call(engine.tapCount, f));
}
std::int32_t Channels(Filter f) {
    return Int(Call(engine.channels, f));
}
std::int32_t Latency(Filter f) {
    return Int(Call(engine.latency, f));
}
void SetThreads(Filter f, std::int32_t threads) {
    Call(engine.setThreads, f, static_cast<std::uint32_t>(threads));
}
std::int32_t Threads(Filter f) {
    return Int(Call(engine.threads, f));
}
// Copies the taps out, so the result stays usable after the filter is freed. A null filter, for
// which the engine gives no pointer and a count of 0, yields an empty vector.
std::vector<float> Taps(Filter f) {
    const auto* p = reinterpret_cast<const float*>(Call(engine.taps, f));
    const std::int32_t n = TapCount(f);
    return p != nullptr && n > 0 ? std::vector<float>(p, p + n) : std::vector<float>{};
}

// Channel 0 of Quenzel.dll's response to a unit impulse after `p` is set:
// frame k is the tap h[k] (a tap of -0 reads back as +0).
std::vector<float> HostImpulseResponse(const FilterParameters& p, std::size_t frames) {
    const std::size_t C = static_cast<std::size_t>(p.Channels);
    // Has to come before the impulse: the set call installs the kernel and the response is read as
    // if from silence. Samples left from the previous design would otherwise be mixed into the
    // taps.
    CallWithStackPhase(hostSet, Arg(&p), 0, nextPhase);
    std::vector<float> block(frames * C, 0.0f);
    block[0] = 1.0f;
    // The size is given in bytes, not samples. The phase is the opposite of the one used for the
    // set call, and nextPhase itself stays as it was.
    CallWithStackPhase(hostApply, Arg(block.data()),
                       static_cast<std::uint32_t>(block.size() * sizeof(float)), nextPhase ^ 16);
    std::vector<float> h(frames);
    for (std::size_t k = 0; k < frames; ++k) h[k] = block[k * C];
    return h;
}

// A small generator with a fixed seed, so a failing mix of block sizes comes back on the next run.
// The multiplication wraps modulo 2^32 by design.
struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    // The low bits of such a generator repeat quickly; the lowest one simply alternates. Without
    // the shift, Below(2) would give 0, 1, 0, 1 instead of a mixed sequence. n must not be 0.
    std::uint32_t Below(std::uint32_t n) { return (Next() >> 8) % n; }
};

// Index of the first sample whose bits differ, or size when none does.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Walks the length of a, so b must be at least as long. ExpectSameStream makes sure of that
    // before it calls.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Bits(a[i]) != Bits(b[i])) return i;
    return a.size();
}

// Frees a filter when a case ends, also when an assertion ends it early.
struct FreeAtExit {
    Filter f;
    explicit FreeAtExit(Filter filter) : f(filter) {}
    // A copy would free the same filter a second time, so copying is ruled out.
    FreeAtExit(const FreeAtExit&) = delete;
    FreeAtExit& operator=(const FreeAtExit&) = delete;
    ~FreeAtExit() {
        if (f != 0) Free(f);
    }
};

void ExpectSameStream(const char* what, const std::vector<float>& got,
                      const std::vector<float>& expected) {
    // A fatal assertion returns from this helper, not from the test that called it. It stops the
    // comparison below from reading past the shorter vector.
    ASSERT_EQ(got.size(), expected.size()) << what << ": samples";
    const std::size_t at = FirstDifference(got, expected);
    // The message is built only when the check fails. Then at is a real index, so reading got[at]
    // and expected[at] stays in range.
    EXPECT_EQ(at, got.size()) << host::Format(
        "%s: sample %zu of %zu is 0x%08X, the plain loop gives 0x%08X", what, at, got.size(),
        Bits(got[at]), Bits(expected[at]));
}

struct Design {
    const char* name;
    FilterParameters p;
};

// The numbers go by position: channels, type, window, Fs, Fc1, Fc2, gain, dF. Lowpass and highpass
// rows give Fc2 as 0, since only the band types read it.
const Design Designs[] = {
    {"mono Kaiser lowpass", {1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 500.0f}},
    {"stereo Hamming bandpass", {2, Bandpass, Hamming, 48000.0f, 400.0f, 4000.0f, 2.0f, 900.0f}},
    {"3 channels Blackman bandstop",
     {3, Bandstop, Blackman, 96000.0f, 1000.0f, 9000.0f, 1.0f, 2500.0f}},
    {"5 channels Hann highpass", {5, Highpass, Hann, 44100.0f, 5000.0f, 0.0f, 0.5f, 1500.0f}},
    {"4 channels rectangular lowpass",
     {4, Lowpass, Rectangular, 22050.0f, 2500.0f, 0.0f, 1.0f, 700.0f}},
};
// Has to exceed the tap count of every design, so that the frames after the last tap can be
// checked to be zero. The test that uses it asserts this for each row.
constexpr std::size_t ImpulseFrames = 2048;

// at counts samples, not frames, and moves by whole frames, so it stays a multiple of channels. A
// stream whose filter is 0 failed to open; its vectors stay empty and the loops pass over it.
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
    // Each stream gets a seed of its own. With equal inputs, a filter that picked up another one's
    // history could still give the right output.
    std::uint32_t seed = 1;
    for (Stream& s : streams) {
        // Not a fatal assertion, because those can be used only in functions returning void. The
        // stream is reported and skipped, and the others are still tested.
        EXPECT_NE(s.filter, Filter{0}) << s.name << ": no filter";
        if (s.filter == 0) continue;
        // Channel count and taps are read back from the filter, so the reference later runs on
        // what the engine says it holds.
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
        // Ends the loop, and also keeps Below from being called with 0 on the next line.
        if (open.empty()) return;
        Stream& s = *open[rng.Below(static_cast<std::uint32_t>(open.size()))];
        const std::size_t left = (s.input.size() - s.at) / s.channels;
        // The + 1 makes maxFrames itself possible. A block of 0 frames is possible too: it leaves
        // the stream where it is, and a later round picks it up again.
        std::size_t frames = rng.Below(static_cast<std::uint32_t>(maxFrames + 1));
        if (frames > left) frames = left;
        float* out = s.output.data() + s.at;
        if (rng.Below(2) == 0) {
            // The block is copied to its place in the output and filtered there, so s.input stays
            // intact for the reference pass.
            std::memcpy(out, s.input.data() + s.at, frames * s.channels * sizeof(float));
            Process(s.filter, out, out, frames);
        } else {
            Process(s.filter, s.input.data() + s.at, out, frames);
        }
        s.at += frames * s.channels;
    }
}

// Both DLLs loaded once for every case, as a host keeps them. Quenzel.dll's
// parameter set is read as it loads, before any case sets one.
class EngineDll : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engineModule = LoadLibraryA(host::ModulePath("quenzel_engine.dll").c_str());
        hostModule = LoadLibraryA(host::ModulePath("Quenzel.dll").c_str());
        loadError = GetLastError();
        // Leaves the addresses null. SetUp then reports the failure for every test, with the error
        // code saved above.
        if (engineModule == nullptr || hostModule == nullptr) return;
        char path[MAX_PATH] = {};
        GetModuleFileNameA(engineModule, path, MAX_PATH);
        std::printf("loaded %s\n", path);
        hostSet =
            reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnFiltersSetParameters"));
        hostApply =
            reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnApplyFilterCallback"));
        hostGet =
            reinterpret_cast<const void*>(GetProcAddress(hostModule, "fnFiltersGetParameters"));
        missingExport = host::ResolveEngineExports(engineModule, engine);
        // Filled with a pattern so that bytes the DLL does not write stand out. The engine's
        // record is filled with 0x5A instead, so a byte neither side writes differs in the
        // comparison.
        std::memset(&hostSetAtLoad, 0xA5, sizeof hostSetAtLoad);
        if (hostGet != nullptr) CallWithStackPhase(hostGet, Arg(&hostSetAtLoad), 0, nextPhase);
    }
    static void TearDownTestSuite() {
        EXPECT_TRUE(engineModule == nullptr || FreeLibrary(engineModule) != 0);
        EXPECT_TRUE(hostModule == nullptr || FreeLibrary(hostModule) != 0);
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test calls through a null
        // address.
        ASSERT_TRUE(engineModule != nullptr && hostModule != nullptr)
            << "LoadLibrary(\"quenzel_engine.dll\") and LoadLibrary(\"Quenzel.dll\"): error "
            << loadError;
        ASSERT_TRUE(hostSet != nullptr && hostApply != nullptr && hostGet != nullptr);
        ASSERT_TRUE(missingExport == nullptr) << missingExport << " not exported";
    }
    static inline HMODULE engineModule = nullptr;
    static inline HMODULE hostModule = nullptr;
    static inline DWORD loadError = 0;
    static inline const char* missingExport = nullptr;
    static inline FilterParameters hostSetAtLoad{};
};

}  // namespace

TEST_F(EngineDll, ExportsNoHostEntryPoints) {
    EXPECT_TRUE(GetProcAddress(engineModule, "DllMain") == nullptr);
    EXPECT_TRUE(GetProcAddress(engineModule, "fnFiltersSetParameters") == nullptr);
}

TEST_F(EngineDll, VersionIsTheProjects) {
    const auto* version = reinterpret_cast<const char*>(Call(engine.version));
    ASSERT_TRUE(version != nullptr);
    EXPECT_STREQ(version, QUENZEL_PROJECT_VERSION);
}

// The engine's default set is every byte of the one Quenzel.dll holds from
// its load on.
TEST_F(EngineDll, DefaultParametersAreQuenzelDllsLoadTimeSet) {
    FilterParameters fromEngine;
    std::memset(&fromEngine, 0x5A, sizeof fromEngine);
    Call(engine.defaultParameters, Arg(&fromEngine));
    EXPECT_EQ(std::memcmp(&fromEngine, &hostSetAtLoad, sizeof hostSetAtLoad), 0);
    // A null target must simply be ignored, so returning from the call is the whole check.
    Call(engine.defaultParameters, 0);
    const Filter f = New(&fromEngine, nullptr);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    EXPECT_EQ(TapCount(f), 45);
}

// Each design's taps against Quenzel.dll's for the same set; the getters.
TEST_F(EngineDll, TapsAreThoseQuenzelDllInstallsForTheSameSet) {
    for (const Design& d : Designs) {
        const char* message = nullptr;
        const Filter f = New(&d.p, &message);
        const FreeAtExit freed{f};
        EXPECT_NE(f, Filter{0}) << d.name
                                << " rejected: " << (message != nullptr ? message : "(no message)");
        if (f == 0) continue;
        EXPECT_STREQ(message, "No Error") << d.name;
        const std::vector<float> taps = Taps(f);
        const std::size_t N = taps.size();
        EXPECT_TRUE(N % 2 == 1 && N < ImpulseFrames) << d.name << ": " << N << " taps";
        EXPECT_EQ(Channels(f), d.p.Channels) << d.name;
        // The taps are symmetric about the middle one, so an odd count N delays the signal by
        // exactly (N - 1) / 2 frames.
        EXPECT_EQ(Latency(f), static_cast<std::int32_t>((N - 1) / 2))
            << d.name << ": " << N << " taps";
        const std::vector<float> h = HostImpulseResponse(d.p, ImpulseFrames);
        std::size_t differ = 0, first = 0;
        for (std::size_t k = 0; k < ImpulseFrames; ++k) {
            // Taps beyond the end count as 0, so a kernel that is longer in Quenzel.dll shows up
            // as a difference too.
            const float tap = k < N ? taps[k] : 0.0f;
            // Zeros match whatever their sign, because a tap of -0 is added to +0 products in the
            // impulse response and comes out as +0.
            const bool same = Bits(h[k]) == Bits(tap) || (h[k] == 0.0f && tap == 0.0f);
            // The counter is tested before it is raised, so first is set at the first difference
            // and keeps that index.
            if (!same && differ++ == 0) first = k;
        }
        EXPECT_EQ(differ, 0u) << host::Format(
            "%s: %zu of %zu taps differ; tap %zu is %a in the engine, %a in Quenzel.dll", d.name,
            differ, N, first, static_cast<double>(first < N ? taps[first] : 0.0f),
            static_cast<double>(h[first]));
    }
}

// The caller's own taps: copied, and the latency of an even count.
TEST_F(EngineDll, CallersTapsAreCopied) {
    const float own[] = {0.5f, -0.25f, 1.0f, 0.125f};
    {
        const Filter f = NewWithTaps(own, 4, 3, nullptr);
        const FreeAtExit freed{f};
        EXPECT_NE(f, Filter{0});
        if (f != 0) {
            const std::vector<float> taps = Taps(f);
            EXPECT_TRUE(taps.size() == 4 && std::memcmp(taps.data(), own, sizeof own) == 0);
            EXPECT_EQ(Channels(f), 3);
            // (4 - 1) / 2 is 1.5, and the integer division rounds it down to 1.
            EXPECT_EQ(Latency(f), 1);
        }
    }
    // The same array with a count of 1: just the first tap is taken, and with nothing before the
    // middle the latency is 0.
    const Filter f = NewWithTaps(own, 1, 1, nullptr);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    EXPECT_EQ(TapCount(f), 1);
    EXPECT_EQ(Latency(f), 0);
}

// An explicit design: the tap count asked for.
TEST_F(EngineDll, ExplicitDesignHasTheTapCountAskedFor) {
    // dF is 0, which would fail the check of an estimated design. It is accepted here because the
    // tap count is given and no transition width is needed to find it.
    const FilterParameters kaiser{2, Bandpass, Kaiser, 44100.0f, 400.0f, 6000.0f, 1.0f, 0.0f};
    const Filter f = NewDesigned(&kaiser, 301, 9.5f, nullptr);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    EXPECT_EQ(TapCount(f), 301);
    EXPECT_EQ(Latency(f), 150);
    EXPECT_EQ(Channels(f), 2);
}

// Seven filters, their blocks interleaved at random sizes, in place and not:
// each stream is the plain loop; then reset and prime on the same filters.
TEST_F(EngineDll, InterleavedStreamsAreThePlainLoop) {
    std::vector<Stream> streams = OpenStreams(9000);
    Lcg rng{2024};
    {
        SCOPED_TRACE("seven filters, blocks interleaved at random sizes, in place and not");
        // Up to 3000 frames: in place, a block of several channels goes
        // through the scratch buffer in pieces.
        FeedInterleaved(streams, 3000, rng);
        for (const Stream& s : streams)
            if (s.filter != 0)
                ExpectSameStream(s.name, s.output, ReferenceFilter(s.taps, s.channels, s.input));
    }
    {
        SCOPED_TRACE("reset: the next block starts a stream from silence");
        for (Stream& s : streams) {
            if (s.filter == 0) continue;
            Reset(s.filter);
            // A third of 9000 × channels samples is 3000 whole frames. New input is used so that
            // anything kept from the first run would show in the output.
            s.input = Signal(s.input.size() / 3, 500 + static_cast<std::uint32_t>(s.channels));
            s.output.assign(s.input.size(), 0.0f);
            s.at = 0;
        }
        FeedInterleaved(streams, 700, rng);
        for (const Stream& s : streams)
            if (s.filter != 0)
                ExpectSameStream(s.name, s.output, ReferenceFilter(s.taps, s.channels, s.input));
    }
    {
        SCOPED_TRACE("prime: primed with the frames so far, a filter continues the stream");
        for (Stream& s : streams) {
            if (s.filter == 0) continue;
            const std::size_t C = s.channels;
            const std::size_t frames = s.input.size() / C;
            const std::size_t split = frames / 2;
            // One pass over the whole input. Its second half is what a filter primed with the
            // first half must produce, since those outputs reach back over the split.
            const std::vector<float> expected = ReferenceFilter(s.taps, C, s.input);
            Reset(s.filter);
            Prime(s.filter, s.input.data(), split);
            // Holds just the frames after the split; priming takes its frames into the history and
            // gives no output for them.
            std::vector<float> tail(s.input.size() - split * C);
            Process(s.filter, s.input.data() + split * C, tail.data(), frames - split);
            ExpectSameStream(
                s.name, tail,
                std::vector<float>(expected.begin() + static_cast<std::ptrdiff_t>(split * C),
                                   expected.end()));
            // Primed with nothing: silence, as after a reset.
            Prime(s.filter, nullptr, 10);
            std::vector<float> fresh(s.input.size());
            Process(s.filter, s.input.data(), fresh.data(), frames);
            ExpectSameStream(s.name, fresh, expected);
        }
    }
    // No fatal assertion stands in this test's own body, so the line is reached even after
    // failures. Freeing 0, for a stream that did not open, does nothing.
    for (const Stream& s : streams) Free(s.filter);
}

// Offline work on the filter's own pool of Windows threads: every output
// the same sum in the same order as on one thread, in place and not, blocks
// long enough to be split and one too short for it. Zero threads: one per
// processor of the process's affinity mask.
TEST_F(EngineDll, OwnThreadsGiveThePlainLoopsBitsAndZeroFollowsTheAffinityMask) {
    const FilterParameters p{2, Bandpass, Kaiser, 44100.0f, 500.0f, 6000.0f, 1.0f, 400.0f};
    const Filter f = New(&p, nullptr);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    SetThreads(f, 4);
    // Asks for more than one thread rather than exactly four, so the test does not depend on how
    // many of those requested the filter uses.
    EXPECT_GT(Threads(f), 1);
    const std::vector<float> x = Signal(2 * 24000, 99);
    const std::vector<float> expected = ReferenceFilter(Taps(f), 2, x);
    std::vector<float> y(x.size(), 0.0f);
    // Three blocks cover the stream: 10000 frames end at sample 20000, 100 more at 20200, and the
    // last 13900, filtered in place, at 48000. One stream with both long and short blocks also
    // checks that the history carries over between them.
    Process(f, x.data(), y.data(), 10000);
    Process(f, x.data() + 20000, y.data() + 20000, 100);
    std::memcpy(y.data() + 20200, x.data() + 20200, (x.size() - 20200) * sizeof(float));
    Process(f, y.data() + 20200, y.data() + 20200, 13900);
    ExpectSameStream("stereo Kaiser bandpass on four threads", y, expected);
    SetThreads(f, 1);
    EXPECT_EQ(Threads(f), 1);

    SCOPED_TRACE("zero threads on the two lowest processors of the mask");
    DWORD_PTR process = 0, system = 0;
    ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system), 0);
    // Clearing the lowest set bit leaves 0 when at most one bit was set.
    if ((process & (process - 1)) == 0) return;  // one processor: no pair to pick
    // A value and its two's complement negative share just the lowest set bit. For a mask of 0x2C,
    // lowest is 0x04, rest is 0x28 and its lowest bit 0x08, so pair becomes 0x0C.
    const DWORD_PTR lowest = process & (~process + 1);
    const DWORD_PTR rest = process & ~lowest;
    const DWORD_PTR pair = lowest | (rest & (~rest + 1));
    ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), pair), 0);
    // Asked for after the mask is narrowed, since a request of 0 takes its count from the mask in
    // force.
    SetThreads(f, 0);
    EXPECT_EQ(Threads(f), 2) << "thread(s) on two allowed processors";
    // The mask belongs to the process, so later tests would inherit the narrow one. The thread
    // count above is checked without a fatal assertion so that this line still runs when it is
    // wrong.
    EXPECT_NE(SetProcessAffinityMask(GetCurrentProcess(), process), 0);
}

namespace {

// Its five arguments are more than the stack-phase caller passes, so it is
// called directly.
using NewPartitioned = Filter (*)(const float*, std::int32_t, std::int32_t, std::int32_t,
                                  QuenzelStatus*);

std::vector<float> PartitionedTaps() {
    // The noise is then scaled by a decay from 1 at the first tap through about 0.14 in the middle
    // to about 0.02 at the end, like a long reverberation.
    std::vector<float> h = Signal(5000, 7);
    for (std::size_t k = 0; k < h.size(); ++k)
        h[k] *= std::exp(-4.0f * static_cast<float>(k) / 5000.0f);
    return h;
}

}  // namespace

// The partitioned method in the DLL, which has no FFTW: the convolution, to
// the method's stated error against float64 (the plain float loop's own
// error is of that order), for blocks of any size around max_block, in
// place and not.
TEST_F(EngineDll, PartitionedIsTheFloat64ConvolutionTo1e6OfFullScale) {
    const auto create = reinterpret_cast<NewPartitioned>(engine.createPartitioned);
    const std::size_t C = 3, frames = 12000;
    const std::vector<float> h = PartitionedTaps();
    // Starts as a failure code, so QUENZEL_OK afterwards must have been written by the call.
    QuenzelStatus status = QUENZEL_NO_MEMORY;
    const Filter f = create(h.data(), 5000, 3, 64, &status);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    ASSERT_EQ(status, QUENZEL_OK);
    EXPECT_EQ(TapCount(f), 5000);
    EXPECT_EQ(Channels(f), 3);
    // (5000 - 1) / 2 rounded down. It depends on the tap count alone; the partitioning adds no
    // delay of its own.
    EXPECT_EQ(Latency(f), 2499);
    const std::vector<float> x = Signal(C * frames, 77);
    // The direct sum in double precision. k stops at j because the samples before the first frame
    // are silence.
    std::vector<double> expected(x.size(), 0.0);
    for (std::size_t j = 0; j < frames; ++j)
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t k = 0; k < h.size() && k <= j; ++k)
                expected[j * C + c] +=
                    static_cast<double>(h[k]) * static_cast<double>(x[(j - k) * C + c]);
    // Starts as a copy of the input, so an in-place block finds its own samples there. Blocks
    // already done lie before it and have been overwritten with output.
    std::vector<float> y = x;
    Lcg rng{5};
    for (std::size_t at = 0; at < frames;) {
        // 0 to 199 frames, so blocks fall on both sides of the 64 given as max_block, some of them
        // three times as long.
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
    // The bound is relative to the largest expected sample, so it does not depend on the level of
    // the signal or the taps.
    EXPECT_LT(error, 1e-6 * scale) << host::Format("error %.3g of full scale", error / scale);
}

TEST_F(EngineDll, PartitionedRefusalsCarryTheirStatus) {
    const auto create = reinterpret_cast<NewPartitioned>(engine.createPartitioned);
    const std::vector<float> h = PartitionedTaps();
    // Set to QUENZEL_OK before each refusal, so the expected code cannot be left over from before
    // the call.
    QuenzelStatus status = QUENZEL_OK;
    EXPECT_EQ(create(h.data(), 5000, 3, 0, &status), Filter{0});
    EXPECT_EQ(status, QUENZEL_BAD_ARGUMENT);
    status = QUENZEL_OK;
    EXPECT_EQ(create(h.data(), 0, 3, 64, &status), Filter{0});
    EXPECT_EQ(status, QUENZEL_BAD_TAPS);
}

namespace {

// The first line of a message: the reason, without its condition.
std::string Reason(const char* message) {
    // Turns "Wrong number of channels specified.\n\nCONDITION: 0 < Channels" into its first
    // sentence. A missing message becomes "(none)", which equals no expected reason, so it fails
    // the comparison.
    if (message == nullptr) return "(none)";
    const char* end = std::strchr(message, '\n');
    return end != nullptr ? std::string(message, end) : std::string(message);
}

}  // namespace

// Rejected sets and bad arguments: NULL and the reason, with a message
// pointer or without.
TEST_F(EngineDll, RejectedSetsGiveNullAndTheReason) {
    struct Rejection {
        const char* name;
        // A plain function pointer, which a lambda converts to only if it captures nothing. The
        // data the rows use is static for that reason.
        Filter (*make)(const char** message);
        const char* reason;
    };
    static const float taps[] = {0.25f, 0.5f, 0.25f};
    static const float nanTap[] = {0.25f, NAN, 0.25f};
    static const float infTap[] = {0.25f, 0.5f, -INFINITY};
    // 4097 × 4096 = 16781312, just above the limit of 16777216 samples, which is 4096 × 4096. The
    // taps are all finite, so the length is what fails.
    static const std::vector<float> longTaps(4097, 0.001f);
    static const FilterParameters good{1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f};
    static const FilterParameters fc1High{1,        Lowpass, Hamming, 44100.0f,
                                          30000.0f, 0.0f,    1.0f,    1000.0f};
    static const FilterParameters noChannels{0,       Lowpass, Hamming, 44100.0f,
                                             3000.0f, 0.0f,    1.0f,    1000.0f};
    static const FilterParameters tooLong{64,      Lowpass, Kaiser, 44100.0f,
                                          3000.0f, 0.0f,    1.0f,   25.0f};
    const Rejection rejections[] = {
        {"new(NULL)", [](const char** m) { return New(nullptr, m); },
         "No parameters or taps given."},
        {"new, Fc1 above Fs/2", [](const char** m) { return New(&fc1High, m); },
         "Wrong first corner frequency (Fc1) specified."},
        {"new, no channels", [](const char** m) { return New(&noChannels, m); },
         "Wrong number of channels specified."},
        {"new, taps x channels beyond the history", [](const char** m) { return New(&tooLong, m); },
         "Filter too long for the history buffer."},
        {"new_designed(NULL)", [](const char** m) { return NewDesigned(nullptr, 11, 5.0f, m); },
         "No parameters or taps given."},
        {"new_designed, even tap count",
         [](const char** m) { return NewDesigned(&good, 100, 5.0f, m); },
         "Wrong number of taps specified."},
        {"new_designed, no taps", [](const char** m) { return NewDesigned(&good, 0, 5.0f, m); },
         "Wrong number of taps specified."},
        {"new_designed, Kaiser beta below 0",
         [](const char** m) { return NewDesigned(&good, 11, -1.0f, m); },
         "Wrong Kaiser beta specified."},
        {"new_designed, Kaiser beta NaN",
         [](const char** m) { return NewDesigned(&good, 11, NAN, m); },
         "Wrong Kaiser beta specified."},
        {"new_designed, beyond 16777216 samples",
         [](const char** m) { return NewDesigned(&good, 16777217, 5.0f, m); },
         "Filter too long for the history buffer."},
        {"new_with_taps(NULL)", [](const char** m) { return NewWithTaps(nullptr, 3, 1, m); },
         "No parameters or taps given."},
        {"new_with_taps, 0 taps", [](const char** m) { return NewWithTaps(taps, 0, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, 0 channels", [](const char** m) { return NewWithTaps(taps, 3, 0, m); },
         "Wrong number of channels specified."},
        {"new_with_taps, a NaN tap", [](const char** m) { return NewWithTaps(nanTap, 3, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, an infinite tap",
         [](const char** m) { return NewWithTaps(infTap, 3, 1, m); },
         "Wrong number of taps specified."},
        {"new_with_taps, beyond 16777216 samples",
         [](const char** m) { return NewWithTaps(longTaps.data(), 4097, 4096, m); },
         "Filter too long for the history buffer."},
    };
    for (const Rejection& r : rejections) {
        const char* message = nullptr;
        const Filter f = r.make(&message);
        EXPECT_EQ(f, Filter{0}) << r.name << ": a filter";
        EXPECT_EQ(Reason(message), r.reason) << r.name;
        // Run again without a place for the message: the refusal must be the same, and nothing may
        // be written through the null pointer.
        EXPECT_EQ(r.make(nullptr), Filter{0}) << r.name << ", without a message pointer: a filter";
    }
}

TEST_F(EngineDll, BetaIsReadByTheKaiserWindowOnly) {
    const FilterParameters hamming{1, Lowpass, Hamming, 44100.0f, 3000.0f, 0.0f, 1.0f, 0.0f};
    // The beta of -1 that a Kaiser design of 11 taps is refused for in the test above.
    const Filter ignoresBeta = NewDesigned(&hamming, 11, -1.0f, nullptr);
    const FreeAtExit freed{ignoresBeta};
    EXPECT_NE(ignoresBeta, Filter{0});
}

// NULL filters and buffers do nothing; the stream goes on untouched.
TEST_F(EngineDll, NullFiltersAndBuffersDoNothing) {
    const float taps[] = {0.25f, 0.5f, 0.25f};
    // These calls have no result to compare; that they return is the check.
    Free(0);
    Reset(0);
    Prime(0, taps, 3);
    EXPECT_EQ(TapCount(0), 0);
    EXPECT_EQ(Channels(0), 0);
    EXPECT_EQ(Latency(0), 0);
    EXPECT_EQ(Call(engine.taps, 0), 0u);
    // A known value in each sample, so a write by any of the refused calls below shows up at the
    // end.
    std::vector<float> untouched(64, 0.75f);
    Process(0, untouched.data(), untouched.data(), 16);

    const FilterParameters band{2, Bandpass, Hann, 44100.0f, 500.0f, 5000.0f, 1.0f, 1200.0f};
    const Filter f = New(&band, nullptr);
    const FreeAtExit freed{f};
    ASSERT_NE(f, Filter{0});
    const std::vector<float> h = Taps(f);
    const std::vector<float> x = Signal(2 * 1000, 41);
    const std::vector<float> expected = ReferenceFilter(h, 2, x);
    std::vector<float> y(x.size(), 0.0f);
    Process(f, x.data(), y.data(), 400);
    Process(f, nullptr, untouched.data(), 16);
    Process(f, x.data(), nullptr, 16);
    Process(f, x.data(), untouched.data(), 0);
    Process(f, x.data(), untouched.data(), SIZE_MAX);  // no such buffer: refused before any access
    // Continues at sample 800, where the first 400 stereo frames ended. If a refused call had
    // moved the history, the first outputs here would differ from the uninterrupted reference.
    Process(f, x.data() + 800, y.data() + 800, 600);
    EXPECT_EQ(untouched, std::vector<float>(64, 0.75f));
    ExpectSameStream("stereo Hann bandpass around refused calls", y, expected);
}
