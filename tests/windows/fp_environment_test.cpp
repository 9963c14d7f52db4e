// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A host's floating-point state across every call into Quenzel.dll and
// quenzel_engine.dll: loading, each export at both stack phases, and
// unloading. Hosts run with x87 and SSE exceptions unmasked and flags
// already raised; after each call the host does x87 and SSE arithmetic of
// its own. Nothing may trap, and the x87 control and status words and MXCSR
// must be exactly as the host left them. The designs must not depend on the
// host's mode either.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../fp_environment_cases.h"
#include "../fp_state.h"
#include "engine_exports.h"
#include "gtest_host.h"
#include "host_support.h"
#include "quenzel_engine.h"
#include "stack_phase.h"
#include "trap_recorder.h"

namespace {

using host::Design;
using host::Designs;
using host::FpState;
using host::HostMode;
using host::Impulse;
using host::ImpulseFrames;
using host::TrapRecorder;

// SetUp points this at the current test's parameter, and InHostMode dereferences it unchecked, so
// a test on another fixture would have to set it first.
const HostMode* mode = nullptr;

// Runs `call` in the current host mode, then the host's own arithmetic, and
// checks that nothing trapped and the state came back unchanged.
template <class Call>
void InHostMode(const std::string& what, Call&& call) {
    // The mode is set first and then read back, so the baseline is what the processor really
    // holds, x87 condition codes and stack top included, and not merely the three values asked
    // for.
    host::SetFpMode(mode->x87Control, mode->x87Raised, mode->mxcsr);
    const FpState before = host::ReadFpState();
    TrapRecorder::Reset();
    call();
    // Read before HostArithmetic, whose own x87 instructions may change the status word and would
    // blur what the call itself did.
    const FpState after = host::ReadFpState();
    // The counter is not reset between the two reads, so `traps` covers the call and the
    // arithmetic together. One trap with trapsInCall at 0 means the call ended quietly but the
    // host's sums then trapped.
    const LONG trapsInCall = TrapRecorder::count;
    const bool sums = host::HostArithmetic();
    const LONG traps = TrapRecorder::count;
    const DWORD code = TrapRecorder::lastCode;
    void* const address = TrapRecorder::lastAddress;
    // Back to the default before any check: building messages and GoogleTest's own code must not
    // run with exceptions unmasked. It also means that code between two InHostMode calls runs in
    // the default mode.
    host::SetDefaultFpMode();
    EXPECT_EQ(traps, 0) << host::Format("%s, %s: %ld trap(s) in the call, last 0x%08lX at %p",
                                        mode->name, what.c_str(), static_cast<long>(trapsInCall),
                                        static_cast<unsigned long>(code), address);
    // A recorded trap usually fails this check too, because the handler masks exceptions and
    // clears flags in the state it resumes, unless the call restores the words itself.
    EXPECT_TRUE(after == before) << host::Format(
        "%s, %s: x87 control/status, MXCSR %04X/%04X, %04X before the call; %04X/%04X, %04X after",
        mode->name, what.c_str(), before.x87Control, before.x87Status, before.mxcsr,
        after.x87Control, after.x87Status, after.mxcsr);
    EXPECT_TRUE(sums) << mode->name << ", " << what << ": the host's own sums came out wrong";
}

std::uintptr_t Arg(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The float travels as its bits in an integer argument. A plain conversion would turn 9.5f into 9.
std::uintptr_t FloatArg(float f) {
    return host::Bits(f);
}

// Four words are always handed over, with zeros for those left out, so one helper serves exports
// of different arity. The result means something only for exports that return a value, such as the
// ones that create a filter.
std::uintptr_t Call(const void* fn, std::uintptr_t phase, std::uintptr_t a = 0,
                    std::uintptr_t b = 0, std::uintptr_t c = 0, std::uintptr_t d = 0) {
    const std::uintptr_t args[4] = {a, b, c, d};
    return CallWithStackPhase4(fn, args, phase);
}

// Labels a call for failure messages: "fnFiltersSetParameters", 16 and "NULL" give
// "fnFiltersSetParameters, NULL (stack phase 16)". Any phase other than 0 is printed as 16.
std::string Named(const char* call, std::uintptr_t phase, const char* detail = nullptr) {
    std::string s = call;
    if (detail != nullptr) s += std::string(", ") + detail;
    return s + (phase == 0 ? " (stack phase 0)" : " (stack phase 16)");
}

// ---- Quenzel.dll ------------------------------------------------------------

struct HostExports {
    // Addresses are kept untyped because Call takes them that way, so the compiler checks no
    // argument lists. They are valid only while the module they came from stays loaded.
    const void* apply;
    const void* get;
    const void* send;
    const void* set;
};

// Looks up all four names before judging; a missing one leaves its pointer null and makes the
// result false.
bool Resolve(HMODULE m, HostExports& e) {
    e.apply = reinterpret_cast<const void*>(GetProcAddress(m, "fnApplyFilterCallback"));
    e.get = reinterpret_cast<const void*>(GetProcAddress(m, "fnFiltersGetParameters"));
    e.send = reinterpret_cast<const void*>(GetProcAddress(m, "fnFiltersSendCommand"));
    e.set = reinterpret_cast<const void*>(GetProcAddress(m, "fnFiltersSetParameters"));
    return e.apply && e.get && e.send && e.set;
}

// fnApplyFilterCallback takes its length in bytes, unlike quenzel_filter_process, which takes
// frames: 256 floats give 1024.
std::uint32_t Bytes(const std::vector<float>& v) {
    return static_cast<std::uint32_t>(v.size() * sizeof(float));
}

// The impulse response of each design, taken in the default mode.
std::vector<std::vector<float>> HostResponses(const std::string& path) {
    std::vector<std::vector<float>> responses;
    const HMODULE m = LoadLibraryA(path.c_str());
    HostExports e{};
    const bool found = m != nullptr && Resolve(m, e);
    // EXPECT and not ASSERT, since a fatal assertion cannot return a value. The empty vector tells
    // the caller, whose size check then ends the test.
    EXPECT_TRUE(found) << path << " or its exports not found";
    if (!found) return responses;
    // Responses are stored in the order of Designs, and the tests rely on that when they compare
    // design i with expected[i].
    for (const Design& d : Designs) {
        Call(e.set, 0, Arg(&d.p));
        std::vector<float> block = Impulse(d.p);
        // The callback filters in place, so the impulse in `block` is replaced by the response
        // that gets stored.
        Call(e.apply, 0, Arg(block.data()), Bytes(block));
        responses.push_back(block);
    }
    // Gives up this reference so that the test's own LoadLibrary can load the DLL afresh and run
    // its startup code in the host's mode, instead of only raising a reference count.
    FreeLibrary(m);
    return responses;
}

// One host mode per case; traps are recorded and the mode reset around each.
class FpEnvironment : public testing::TestWithParam<HostMode> {
protected:
    void SetUp() override {
        host::SetDefaultFpMode();
        mode = &GetParam();
    }
    // Being a member, it registers the handler before SetUp runs and removes it after the test
    // body, so each InHostMode call in the test is covered.
    const TrapRecorder traps_;
};

}  // namespace

TEST_P(FpEnvironment, HostLibraryLeavesTheHostsState) {
    const HostMode& m = GetParam();
    const std::string path = host::ModulePath("Quenzel.dll");
    const std::vector<std::vector<float>> expected = HostResponses(path);
    // Guards the indexing of expected[i] below, as HostResponses returns an empty vector when it
    // fails.
    ASSERT_EQ(expected.size(), std::size(Designs));
    {
        HMODULE module = nullptr;
        InHostMode("LoadLibrary", [&] { module = LoadLibraryA(path.c_str()); });
        HostExports e{};
        ASSERT_TRUE(module != nullptr && Resolve(module, e));
        // The module stays loaded across both phases. The first pass therefore reads parameters
        // before any were set, while the second starts from what the first left behind.
        for (const std::uintptr_t phase : StackPhases) {
            FilterParameters got{};
            InHostMode(Named("fnFiltersGetParameters", phase),
                       [&] { Call(e.get, phase, Arg(&got)); });
            InHostMode(Named("fnFiltersSendCommand", phase), [&] { Call(e.send, phase); });
            for (std::size_t i = 0; i < std::size(Designs); ++i) {
                const Design& d = Designs[i];
                InHostMode(Named("fnFiltersSetParameters", phase, d.name),
                           [&] { Call(e.set, phase, Arg(&d.p)); });
                // Built afresh for each design, because the callback overwrites it, and outside
                // InHostMode, so that the input itself is made in the default mode.
                std::vector<float> block = Impulse(d.p);
                InHostMode(Named("fnApplyFilterCallback", phase, d.name),
                           [&] { Call(e.apply, phase, Arg(block.data()), Bytes(block)); });
                // Vector equality compares floats by value: a NaN anywhere fails the check, while
                // -0.0 and 0.0 count as equal.
                EXPECT_TRUE(block == expected[i])
                    << m.name << ": " << d.name << " responds differently than in the default mode";
            }
            const FilterParameters rejected{1,        Lowpass, Kaiser, 44100.0f,
                                            30000.0f, 0.0f,    1.0f,   1000.0f};
            InHostMode(Named("fnFiltersSetParameters", phase, "a rejected set"),
                       [&] { Call(e.set, phase, Arg(&rejected)); });
            // Must follow the rejected set directly, since a valid set in between would install a
            // filter again. The output is not compared; only traps and state are checked.
            std::vector<float> block = host::Signal(256, 7);
            InHostMode(Named("fnApplyFilterCallback", phase, "in bypass"),
                       [&] { Call(e.apply, phase, Arg(block.data()), Bytes(block)); });
            InHostMode(Named("fnFiltersSetParameters", phase, "NULL"),
                       [&] { Call(e.set, phase, 0); });
            InHostMode(Named("fnApplyFilterCallback", phase, "NULL"),
                       [&] { Call(e.apply, phase, 0, 64); });
        }
        bool freed = false;
        InHostMode("FreeLibrary", [&] { freed = FreeLibrary(module) != 0; });
        EXPECT_TRUE(freed);
    }
}

// ---- quenzel_engine.dll -----------------------------------------------------

// Every design must come out as Quenzel.dll's does in the default mode.
TEST_P(FpEnvironment, EngineLeavesTheHostsState) {
    const HostMode& m = GetParam();
    const std::vector<std::vector<float>> expected = HostResponses(host::ModulePath("Quenzel.dll"));
    ASSERT_EQ(expected.size(), std::size(Designs));
    const std::string path = host::ModulePath("quenzel_engine.dll");
    {
        HMODULE module = nullptr;
        InHostMode("LoadLibrary", [&] { module = LoadLibraryA(path.c_str()); });
        host::EngineExports e{};
        // Here a null result means success, the reverse of Resolve's bool.
        ASSERT_TRUE(module != nullptr && host::ResolveEngineExports(module, e) == nullptr);
        for (const std::uintptr_t phase : StackPhases) {
            InHostMode(Named("quenzel_version", phase), [&] { Call(e.version, phase); });
            FilterParameters defaults{};
            InHostMode(Named("quenzel_default_parameters", phase),
                       [&] { Call(e.defaultParameters, phase, Arg(&defaults)); });
            for (std::size_t i = 0; i < std::size(Designs); ++i) {
                const Design& d = Designs[i];
                // Holds the filter's handle as a plain word, ready to be passed back through Call.
                std::uintptr_t filter = 0;
                InHostMode(Named("quenzel_filter_new", phase, d.name),
                           [&] { filter = Call(e.create, phase, Arg(&d.p), 0); });
                EXPECT_NE(filter, 0u) << m.name << ": " << d.name << " rejected";
                // The failure is already recorded. Skipping keeps a null handle out of the calls
                // below and lets the remaining designs run.
                if (filter == 0) continue;
                const std::vector<float> input = Impulse(d.p);
                // Filled with -1.0f so that samples the engine fails to write stand out; zeros
                // could pass for a silent part of the response.
                std::vector<float> output(input.size(), -1.0f);
                InHostMode(Named("quenzel_filter_process", phase, d.name), [&] {
                    Call(e.process, phase, filter, Arg(input.data()), Arg(output.data()),
                         ImpulseFrames);
                });
                EXPECT_TRUE(output == expected[i])
                    << m.name << ": the engine's " << d.name << " differs from Quenzel.dll's";
                InHostMode(Named("quenzel_filter_reset", phase),
                           [&] { Call(e.reset, phase, filter); });
                InHostMode(Named("quenzel_filter_prime", phase),
                           [&] { Call(e.prime, phase, filter, Arg(input.data()), 3); });
                // The four getters share one check, so a failure here names the group and not the
                // single call.
                InHostMode(Named("quenzel_filter_tap_count, _taps, _channels, _latency", phase),
                           [&] {
                               Call(e.tapCount, phase, filter);
                               Call(e.taps, phase, filter);
                               Call(e.channels, phase, filter);
                               Call(e.latency, phase, filter);
                           });
                InHostMode(Named("quenzel_filter_free", phase),
                           [&] { Call(e.destroy, phase, filter); });
            }
            const FilterParameters kaiser{1,      Bandpass, Kaiser, 44100.0f,
                                          400.0f, 6000.0f,  1.0f,   0.0f};
            std::uintptr_t designed = 0;
            InHostMode(
                Named("quenzel_filter_new_designed", phase, "Kaiser, 301 taps, beta 9.5"), [&] {
                    designed = Call(e.createDesigned, phase, Arg(&kaiser), 301, FloatArg(9.5f), 0);
                });
            EXPECT_NE(designed, 0u);
            const float taps[] = {0.25f, -0.5f, 1.0f, 0.75f};
            std::uintptr_t own = 0;
            InHostMode(Named("quenzel_filter_new_with_taps", phase),
                       [&] { own = Call(e.createWithTaps, phase, Arg(taps), 4, 2, 0); });
            EXPECT_NE(own, 0u);
            // 600 floats for 300 frames, as the filter was made with 2 channels. The same pointer
            // then serves as input and output.
            std::vector<float> block = host::Signal(2 * 300, 3);
            InHostMode(Named("quenzel_filter_process", phase, "in place"), [&] {
                Call(e.process, phase, own, Arg(block.data()), Arg(block.data()), 300);
            });
            const FilterParameters rejected{0,       Lowpass, Hann, 44100.0f,
                                            3000.0f, 0.0f,    1.0f, 1000.0f};
            // Starts at 1 so that the zero checked below can only come from the call.
            std::uintptr_t none = 1;
            InHostMode(Named("quenzel_filter_new", phase, "a rejected set"),
                       [&] { none = Call(e.create, phase, Arg(&rejected), 0); });
            EXPECT_EQ(none, 0u);
            InHostMode(Named("quenzel_filter_free", phase, "both"), [&] {
                Call(e.destroy, phase, designed);
                Call(e.destroy, phase, own);
            });
        }
        bool freed = false;
        InHostMode("FreeLibrary", [&] { freed = FreeLibrary(module) != 0; });
        EXPECT_TRUE(freed);
    }
}

// Every computing entry point of quenzel_engine.dll in this host mode: the
// same bits as in the default mode, nothing trapped, the state given back.
TEST_P(FpEnvironment, EveryComputingEntryPointGivesTheDefaultModesBits) {
    const HMODULE module = LoadLibraryA(host::ModulePath("quenzel_engine.dll").c_str());
    ASSERT_TRUE(module != nullptr);
    host::EngineApi e{};
    const char* missing = host::ResolveEngineApi(
        [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); }, e);
    ASSERT_EQ(missing, nullptr) << missing;
    const host::Inputs inputs = host::MakeInputs(e);
    ASSERT_EQ(inputs.taps.size(), 883u);
    for (const host::EntryPoint& entry : host::EntryPoints) {
        host::Results expected, got;
        // The reference run comes first, in the default mode, with the same inputs and a fresh
        // Results, so the host's mode is the only intended difference between the runs.
        entry.run(e, inputs, expected);
        InHostMode(entry.name, [&] { entry.run(e, inputs, got); });
        const std::size_t differing = host::Differing(got, expected);
        EXPECT_EQ(differing, 0u) << mode->name << ", " << entry.name << ": " << differing << " of "
                                 << expected.words.size()
                                 << " values differ from the default mode's";
    }
    FreeLibrary(module);
}

// A control: loading a system DLL leaves a host's state alone, so a change
// seen above is the library's, not the loader's.
TEST_P(FpEnvironment, ControlSystemDllLeavesTheHostsState) {
    HMODULE module = nullptr;
    InHostMode("LoadLibrary(version.dll)", [&] { module = LoadLibraryA("version.dll"); });
    ASSERT_TRUE(module != nullptr);
    InHostMode("FreeLibrary(version.dll)", [&] { FreeLibrary(module); });
}

// Runs every test above once per host mode. GoogleTest allows only letters, digits and underscores
// in these names, so the index is used: the first mode's tests end in Mode0.
INSTANTIATE_TEST_SUITE_P(HostModes, FpEnvironment, testing::ValuesIn(host::HostModes),
                         [](const testing::TestParamInfo<HostMode>& param) {
                             return "Mode" +
                                    std::to_string(param.index);  // its name is in each message
                         });
