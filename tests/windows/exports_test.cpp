// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A host's view of Quenzel.dll: load it by name, find the four entry points
// by name and by ordinal, and check the filter through them alone. Every
// call goes through CallWithStackPhase, alternating between the two stack
// phases a Win64 caller can present.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest_host.h"
#include "host_support.h"
#include "quenzel.h"
#include "stack_phase.h"

namespace {

using host::Bits;
using host::FromBits;
using host::ReferenceFilter;
using host::Signal;

struct Exports {
    const void* apply = nullptr;
    const void* get = nullptr;
    const void* send = nullptr;
    const void* set = nullptr;
};

Exports dll;
std::string modulePath;

// The stack phase for the next call: alternates, so consecutive blocks of a
// stream, and consecutive designs, see both.
std::uintptr_t nextPhase = 0;
std::uintptr_t Phase() {
    const std::uintptr_t p = nextPhase;
    nextPhase ^= 16;
    return p;
}

std::uintptr_t Arg(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

void Apply(float* samples, std::uint32_t bytes, std::uintptr_t phase) {
    CallWithStackPhase(dll.apply, Arg(samples), bytes, phase);
}
void Apply(float* samples, std::uint32_t bytes) {
    Apply(samples, bytes, Phase());
}

void Set(const FilterParameters& p, std::uintptr_t phase) {
    CallWithStackPhase(dll.set, Arg(&p), 0, phase);
}
void Set(const FilterParameters& p) {
    Set(p, Phase());
}

FilterParameters Get(std::uintptr_t phase) {
    FilterParameters p;
    std::memset(&p, 0xA5, sizeof p);
    CallWithStackPhase(dll.get, Arg(&p), 0, phase);
    return p;
}

bool SameBits(const FilterParameters& a, const FilterParameters& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

FilterParameters Params(std::int32_t channels, std::int32_t type, std::int32_t window, float fs,
                        float fc1, float fc2, float gain, float dF) {
    return FilterParameters{channels, type, window, fs, fc1, fc2, gain, dF};
}

const FilterParameters Defaults =
    Params(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f);

// The coefficients the current kernel applies to channel 0, read from the
// response to a unit impulse after a fresh set (history all zero): output
// frame k of channel 0 is h[k]. Trailing zero taps (a Hann window's ends)
// are dropped: they add nothing to any sum.
std::vector<float> RevealKernel(const FilterParameters& p, std::size_t maxFrames) {
    Set(p);
    const std::size_t C = static_cast<std::size_t>(p.Channels);
    std::vector<float> block(maxFrames * C, 0.0f);
    block[0] = 1.0f;
    Apply(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)));
    std::vector<float> h(maxFrames);
    for (std::size_t k = 0; k < maxFrames; ++k) h[k] = block[k * C];
    while (!h.empty() && h.back() == 0.0f) h.pop_back();
    return h;
}

void CheckExportTable(HMODULE module) {
    static const char* const names[] = {"fnApplyFilterCallback", "fnFiltersGetParameters",
                                        "fnFiltersSendCommand", "fnFiltersSetParameters"};
    const void* found[4] = {};
    for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
        const char* name = names[ordinal - 1];
        const FARPROC byName = GetProcAddress(module, name);
        const FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
        EXPECT_TRUE(byName != nullptr) << host::Format("%s not found by name", name);
        EXPECT_TRUE(byName == byOrdinal) << host::Format(
            "%s: by name %p, ordinal %u gives %p", name, reinterpret_cast<void*>(byName), ordinal,
            reinterpret_cast<void*>(byOrdinal));
        found[ordinal - 1] = reinterpret_cast<const void*>(byName);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_TRUE(found[i] != found[j]);
    EXPECT_TRUE(GetProcAddress(module, MAKEINTRESOURCEA(5)) == nullptr);
    EXPECT_TRUE(GetProcAddress(module, "DllMain") == nullptr);
    dll.apply = found[0];
    dll.get = found[1];
    dll.send = found[2];
    dll.set = found[3];
}

int spillFaults = 0;

LONG CALLBACK SkipPlantedSpill(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionAddress != AlignedSpillInstruction)
        return EXCEPTION_CONTINUE_SEARCH;
    ++spillFaults;
    e->ContextRecord->Rip += AlignedSpillLength;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void CheckStackPhases() {
    for (const std::uintptr_t phase : StackPhases) {
        const std::uintptr_t rsp =
            CallWithStackPhase(reinterpret_cast<const void*>(&StackAtCall), 0, 0, phase);
        EXPECT_TRUE(rsp % 32 == phase)
            << host::Format("asked for %u, got rsp %% 32 = %u", static_cast<unsigned>(phase),
                            static_cast<unsigned>(rsp % 32));
    }
    // What the two phases are for: an aligned ymm spill faults at exactly one.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx")) {
        std::printf("no AVX here: the planted spill is not run\n");
        return;
    }
    void* handler = AddVectoredExceptionHandler(1, SkipPlantedSpill);
    int faults[2] = {};
    for (int i = 0; i < 2; ++i) {
        spillFaults = 0;
        CallWithStackPhase(reinterpret_cast<const void*>(&AlignedSpillAtEntry), 0, 0,
                           StackPhases[i]);
        faults[i] = spillFaults;
    }
    RemoveVectoredExceptionHandler(handler);
    EXPECT_TRUE(faults[0] == 1 && faults[1] == 0) << host::Format(
        "planted spill faulted %d time(s) at phase 0, %d at phase 16", faults[0], faults[1]);
}

void CheckLoadDefaultsAndSendCommand() {
    for (const std::uintptr_t phase : StackPhases) {
        const FilterParameters p = Get(phase);
        EXPECT_TRUE(SameBits(p, Defaults)) << host::Format(
            "phase %u: Channels %d FilterType %d WindowType %d "
            "Fs %g Fc1 %g Fc2 %g Gain %g dF %g",
            static_cast<unsigned>(phase), p.Channels, p.FilterType, p.WindowType,
            static_cast<double>(p.Fs), static_cast<double>(p.Fc1), static_cast<double>(p.Fc2),
            static_cast<double>(p.Gain), static_cast<double>(p.dF));
    }
    // Whatever lands in the argument registers is ignored.
    const std::uintptr_t junk[][2] = {{0, 0}, {0xDEADBEEF, 0xFFFFFFFFFFFFFFFFu}, {1, 2}};
    for (const std::uintptr_t phase : StackPhases)
        for (const auto& args : junk) {
            const std::uintptr_t result = CallWithStackPhase(dll.send, args[0], args[1], phase);
            EXPECT_TRUE(static_cast<std::uint32_t>(result) == 0)
                << host::Format("returned %u", static_cast<unsigned>(result));
        }
    EXPECT_TRUE(SameBits(Get(0), Defaults));
}

// Runs first, before any set: the kernel DllMain installed.
std::vector<float> CheckDefaultKernel() {
    std::vector<float> block(128, 0.0f);
    block[0] = 1.0f;
    Apply(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)), 16);
    std::size_t taps = block.size();
    while (taps > 0 && block[taps - 1] == 0.0f) --taps;
    EXPECT_TRUE(taps == 45) << host::Format("the impulse response has %u taps",
                                            static_cast<unsigned>(taps));
    std::vector<float> h(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(taps));
    double sum = 0.0;
    for (const float v : h) sum += static_cast<double>(v);
    EXPECT_TRUE(std::fabs(sum - 1.0) < 1e-5) << host::Format("taps sum to %.9g", sum);
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_TRUE(std::fabs(h[i] - h[h.size() - 1 - i]) <= 1e-7f)
            << host::Format("h[%u] = %a, its mirror %a", static_cast<unsigned>(i),
                            static_cast<double>(h[i]), static_cast<double>(h[h.size() - 1 - i]));

    // The default set given back rebuilds the same kernel, value for value,
    // at either phase.
    for (const std::uintptr_t phase : StackPhases) {
        Set(Defaults, phase);
        std::vector<float> again(128, 0.0f);
        again[0] = 1.0f;
        Apply(again.data(), static_cast<std::uint32_t>(again.size() * sizeof(float)), phase);
        EXPECT_TRUE(std::memcmp(again.data(), block.data(), again.size() * sizeof(float)) == 0)
            << host::Format("phase %u: the rebuilt kernel differs", static_cast<unsigned>(phase));
    }
    return h;
}

struct StreamCase {
    const char* name;
    FilterParameters p;
    std::size_t maxTaps;
    std::vector<std::size_t> blockSamples;  // cut the stream into these
};

void CheckStreaming() {
    const StreamCase cases[] = {
        // One block longer than any the host hands over in one piece (70001 samples).
        {"mono default lowpass", Defaults, 64, {1, 44, 45, 46, 1000, 70001, 7}},
        {"stereo Hamming bandpass",
         Params(2, Bandpass, Hamming, 48000.0f, 400.0f, 4000.0f, 2.0f, 900.0f),
         256,
         {2, 170, 2, 4096, 502, 64}},
        {"3 channels Kaiser highpass",
         Params(3, Highpass, Kaiser, 44100.0f, 5000.0f, 0.0f, 0.5f, 1500.0f),
         512,
         {3, 297, 1500, 9, 3000, 6}},
        {"stereo Blackman bandstop",
         Params(2, Bandstop, Blackman, 96000.0f, 1000.0f, 9000.0f, 1.0f, 2500.0f),
         512,
         {10, 2, 600, 4000, 2}},
        {"mono Hann lowpass",
         Params(1, Lowpass, Hann, 22050.0f, 2500.0f, 0.0f, 1.0f, 700.0f),
         256,
         {13, 97, 1, 2048}},
    };
    for (const StreamCase& c : cases) {
        const std::size_t C = static_cast<std::size_t>(c.p.Channels);
        const std::vector<float> h = RevealKernel(c.p, c.maxTaps);
        EXPECT_TRUE(h.size() >= 5 && h.size() < c.maxTaps)
            << host::Format("%s: %u taps revealed", c.name, static_cast<unsigned>(h.size()));
        if (!(h.size() >= 5 && h.size() < c.maxTaps)) continue;
        std::size_t total = 0;
        for (const std::size_t s : c.blockSamples) total += s;
        const std::vector<float> x = Signal(total, static_cast<std::uint32_t>(total));
        const std::vector<float> expected = ReferenceFilter(h, C, x);

        Set(c.p);  // clears the history the impulse left
        std::vector<float> y = x;
        std::size_t at = 0;
        for (const std::size_t s : c.blockSamples) {
            Apply(y.data() + at, static_cast<std::uint32_t>(s * sizeof(float)));
            at += s;
        }
        std::size_t mismatches = 0, first = 0;
        for (std::size_t j = 0; j < y.size(); ++j)
            if (Bits(y[j]) != Bits(expected[j]) && mismatches++ == 0) first = j;
        EXPECT_TRUE(mismatches == 0) << host::Format(
            "%s (%u taps): %u of %u samples differ, first at %u: %a, expected %a", c.name,
            static_cast<unsigned>(h.size()), static_cast<unsigned>(mismatches),
            static_cast<unsigned>(y.size()), static_cast<unsigned>(first),
            static_cast<double>(y[first]), static_cast<double>(expected[first]));
    }

    // Bytes past the last whole sample are the host's, not ours.
    Set(Defaults);
    std::vector<float> block = Signal(33, 3);
    const std::vector<float> before = block;
    Apply(block.data(), 32 * sizeof(float) + 3);
    EXPECT_TRUE(Bits(block[32]) == Bits(before[32]));
    EXPECT_TRUE(std::memcmp(block.data(), before.data(), 32 * sizeof(float)) != 0);
}

void CheckBypassAndRecovery(const std::vector<float>& defaultKernel) {
    const FilterParameters band =
        Params(2, Bandpass, Hamming, 48000.0f, 400.0f, 4000.0f, 2.0f, 900.0f);
    Set(band);
    std::vector<float> warmup = Signal(2000, 11);
    Apply(warmup.data(), static_cast<std::uint32_t>(warmup.size() * sizeof(float)));

    const FilterParameters rejected[] = {
        Params(2, Bandpass, Hamming, 48000.0f, 0.0f, 4000.0f, 2.0f, 900.0f),     // Fc1 = 0
        Params(1, Bandpass, Hamming, 48000.0f, 5000.0f, 4000.0f, 1.0f, 900.0f),  // Fc1 > Fc2
        Params(1, Lowpass, Hamming, 48000.0f, 1000.0f, 0.0f, 1.0f, 19.5f),       // dF < 20
        Params(1, 4, Hamming, 48000.0f, 1000.0f, 2000.0f, 1.0f, 900.0f),         // FilterType 4
        Params(1, Lowpass, 5, 48000.0f, 1000.0f, 0.0f, 1.0f, 900.0f),            // WindowType 5
        Params(0, Lowpass, Hamming, 48000.0f, 1000.0f, 0.0f, 1.0f, 900.0f),      // Channels 0
        Params(1, Lowpass, Hamming, 48000.0f, 1000.0f, 0.0f, 0.0f, 900.0f),      // Gain 0
    };
    for (const FilterParameters& r : rejected) {
        Set(r);
        for (const std::uintptr_t phase : StackPhases) {
            EXPECT_TRUE(SameBits(Get(phase), r));
            std::vector<float> block = Signal(999, 5);
            const std::vector<float> input = block;
            Apply(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)), phase);
            EXPECT_TRUE(std::memcmp(block.data(), input.data(), block.size() * sizeof(float)) == 0)
                << host::Format("a block changed in bypass (Channels %d, FilterType %d, Fc1 %g)",
                                r.Channels, r.FilterType, static_cast<double>(r.Fc1));
        }
    }

    // The next valid set filters again, from a cleared history.
    const std::vector<float> h = RevealKernel(Defaults, 64);
    EXPECT_TRUE(h.size() == defaultKernel.size() &&
                std::memcmp(h.data(), defaultKernel.data(), h.size() * sizeof(float)) == 0)
        << host::Format("after recovery the default kernel reads back with %u taps",
                        static_cast<unsigned>(h.size()));
    const std::vector<float> hb = RevealKernel(band, 256);
    Set(band);
    std::vector<float> y = Signal(1200, 9);
    const std::vector<float> expected = ReferenceFilter(hb, 2, y);
    Apply(y.data(), static_cast<std::uint32_t>(y.size() * sizeof(float)));
    EXPECT_TRUE(std::memcmp(y.data(), expected.data(), y.size() * sizeof(float)) == 0);
}

DWORD WINAPI DoNothing(LPVOID) {
    return 0;
}

// A new thread makes the loader call DllMain with DLL_THREAD_ATTACH, its end
// with DLL_THREAD_DETACH; neither may touch the filter.
void StartAndJoinThread() {
    const HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    ASSERT_TRUE(thread != nullptr);
    EXPECT_TRUE(WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0);
    CloseHandle(thread);
}

void CheckThreadNotifications() {
    const FilterParameters band =
        Params(2, Bandpass, Hann, 44100.0f, 500.0f, 5000.0f, 1.5f, 1200.0f);
    const std::vector<float> h = RevealKernel(band, 256);
    const std::vector<float> x = Signal(3000, 21);
    const std::vector<float> expected = ReferenceFilter(h, 2, x);
    Set(band);
    std::vector<float> y = x;
    Apply(y.data(), 1000 * sizeof(float));
    StartAndJoinThread();
    EXPECT_TRUE(SameBits(Get(0), band));
    // The history across the thread's life is intact: the stream goes on
    // exactly as if nothing had happened.
    Apply(y.data() + 1000, 2000 * sizeof(float));
    EXPECT_TRUE(std::memcmp(y.data(), expected.data(), y.size() * sizeof(float)) == 0);

    const FilterParameters rejected =
        Params(1, Lowpass, Hann, 44100.0f, -1.0f, 0.0f, 1.0f, 1000.0f);
    Set(rejected);
    StartAndJoinThread();
    std::vector<float> block = Signal(500, 4);
    const std::vector<float> input = block;
    Apply(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)));
    EXPECT_TRUE(std::memcmp(block.data(), input.data(), block.size() * sizeof(float)) == 0)
        << host::Format("bypass was lost");
    EXPECT_TRUE(SameBits(Get(16), rejected));
}

bool ResolveExports(HMODULE module) {
    dll.apply = reinterpret_cast<const void*>(GetProcAddress(module, "fnApplyFilterCallback"));
    dll.get = reinterpret_cast<const void*>(GetProcAddress(module, "fnFiltersGetParameters"));
    dll.send = reinterpret_cast<const void*>(GetProcAddress(module, "fnFiltersSendCommand"));
    dll.set = reinterpret_cast<const void*>(GetProcAddress(module, "fnFiltersSetParameters"));
    return dll.apply != nullptr && dll.get != nullptr && dll.send != nullptr && dll.set != nullptr;
}

// Unloading releases everything; loading again starts from the defaults,
// whatever was set before.
void CheckReload(HMODULE& module, const std::vector<float>& defaultKernel) {
    EXPECT_TRUE(FreeLibrary(module) != 0);
    EXPECT_TRUE(GetModuleHandleA("Quenzel.dll") == nullptr);
    module = LoadLibraryA(modulePath.c_str());
    ASSERT_TRUE(module != nullptr);
    ASSERT_TRUE(ResolveExports(module));
    EXPECT_TRUE(SameBits(Get(0), Defaults));
    std::vector<float> block(128, 0.0f);
    block[0] = 1.0f;
    Apply(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)));
    EXPECT_TRUE(
        std::memcmp(block.data(), defaultKernel.data(), defaultKernel.size() * sizeof(float)) == 0);
    bool restZero = true;
    for (std::size_t k = defaultKernel.size(); k < block.size(); ++k)
        restZero = restZero && block[k] == 0.0f;
    EXPECT_TRUE(restZero);
}

}  // namespace

TEST(StackPhaseHelper, SetsBothPhasesAndOneOfThemFaultsAnAlignedSpill) {
    CheckStackPhases();
}

// One host session, in the order a host meets the DLL: the default kernel
// before any set, the reload last.
TEST(QuenzelDll, HostSession) {
    // By name, the way a host finds it: the loader's search, not a path
    // (unless a test build's directory is given).
    modulePath = host::ModulePath("Quenzel.dll");
    const HMODULE module = LoadLibraryA(modulePath.c_str());
    ASSERT_TRUE(module != nullptr) << "LoadLibrary(\"Quenzel.dll\"): error " << GetLastError();
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::printf("loaded %s\n", path);

    {
        SCOPED_TRACE("the four exports, by name and by ordinal");
        CheckExportTable(module);
    }
    ASSERT_TRUE(dll.apply != nullptr && dll.get != nullptr && dll.send != nullptr &&
                dll.set != nullptr);
    {
        SCOPED_TRACE("load-time defaults and fnFiltersSendCommand");
        CheckLoadDefaultsAndSendCommand();
    }
    std::vector<float> defaultKernel;
    {
        SCOPED_TRACE("default kernel: 45 taps summing to 1");
        defaultKernel = CheckDefaultKernel();
    }
    {
        SCOPED_TRACE("streaming is bit-identical to the reference loop");
        CheckStreaming();
    }
    {
        SCOPED_TRACE("bypass on a rejected set, recovery on the next valid one");
        CheckBypassAndRecovery(defaultKernel);
    }
    {
        SCOPED_TRACE("thread attach and detach leave the filter alone");
        CheckThreadNotifications();
    }
    HMODULE loaded = module;
    {
        SCOPED_TRACE("unload and reload: back to the load-time defaults");
        CheckReload(loaded, defaultKernel);
    }
    if (loaded != nullptr) {
        EXPECT_TRUE(FreeLibrary(loaded) != 0);
    }
}
