// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A host calls one function at a time, but not always from one thread: the
// DLL is loaded on one thread, configured on a second and fed blocks on a
// third, each thread with a floating-point mode of its own. The results must
// be bit for bit those of the same calls made on one thread, and every
// thread must find its own mode unchanged after each call.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../fp_state.h"
#include "gtest_host.h"
#include "host_support.h"
#include "quenzel_engine.h"
#include "trap_recorder.h"

namespace {

using host::FpState;
using host::TrapRecorder;

// The calls of one session, run by whichever threads the session is given.
using Step = std::function<void()>;
using Runner = std::function<void(const char* what, const Step&)>;

// A thread with its own floating-point mode that runs steps one at a time,
// checking its mode around each.
class Worker {
public:
    // Starts the thread and returns after Main has set its mode and signalled done_. Both events
    // are auto-reset, so one signal releases one wait and the two threads strictly alternate.
    Worker(const char* name, unsigned short x87Control, unsigned mxcsr)
        : name_(name), x87Control_(x87Control), mxcsr_(mxcsr) {
        go_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
        WaitForSingleObject(done_, INFINITE);  // the thread has set its mode
        // The reference is the state read back on the thread, not the values asked for, so later
        // comparisons are between two readings of the same kind.
        own_ = before_;
    }
    ~Worker() {
        // A null step tells Main to return, so it must be stored before go_ is signalled. The
        // members and handles have to outlast the thread, hence the wait before closing them.
        step_ = nullptr;
        SetEvent(go_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(go_);
        CloseHandle(done_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Hands the step to the thread and blocks until it is done, so a pointer to the caller's step
    // is enough and lambdas may capture locals by reference. The expectations run on the calling
    // thread, after the worker has stored its readings.
    void Run(const char* what, const Step& step) {
        // The recorder's count is shared by all workers; clearing it here charges a trap to the
        // step that raised it.
        TrapRecorder::Reset();
        step_ = &step;
        SetEvent(go_);
        WaitForSingleObject(done_, INFINITE);
        EXPECT_EQ(TrapRecorder::count, 0)
            << host::Format("%s thread, %s: trap(s), last 0x%08lX", name_, what,
                            static_cast<unsigned long>(TrapRecorder::lastCode));
        // Finds a mode that changed since the thread started, which comparing before with after
        // alone would miss.
        EXPECT_TRUE(before_ == own_)
            << host::Format("%s thread, before %s: %04X/%04X, %04X, not its own %04X/%04X, %04X",
                            name_, what, before_.x87Control, before_.x87Status, before_.mxcsr,
                            own_.x87Control, own_.x87Status, own_.mxcsr);
        EXPECT_TRUE(after_ == before_)
            << host::Format("%s thread, %s: %04X/%04X, %04X before, %04X/%04X, %04X after", name_,
                            what, before_.x87Control, before_.x87Status, before_.mxcsr,
                            after_.x87Control, after_.x87Status, after_.mxcsr);
        EXPECT_TRUE(sums_) << name_ << " thread, " << what
                           << ": the thread's own sums came out wrong";
    }

private:
    // Sets the mode, reports it once for the constructor, then performs one step for each go_
    // signal until step_ is null.
    static DWORD WINAPI Main(LPVOID self) {
        auto* w = static_cast<Worker*>(self);
        host::SetFpMode(w->x87Control_, 0, w->mxcsr_);
        w->before_ = host::ReadFpState();
        SetEvent(w->done_);
        for (;;) {
            WaitForSingleObject(w->go_, INFINITE);
            if (w->step_ == nullptr) return 0;
            w->before_ = host::ReadFpState();
            (*w->step_)();
            // Read straight after the step, before HostArithmetic, so that the thread's own sums
            // cannot affect the reading.
            w->after_ = host::ReadFpState();
            w->sums_ = host::HostArithmetic();
            SetEvent(w->done_);
        }
    }

    const char* name_;
    unsigned short x87Control_;
    unsigned mxcsr_;
    HANDLE go_ = nullptr;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
    // This pointer and the results below have no lock: the caller touches them while the worker
    // waits on go_, and the worker while the caller waits on done_.
    const Step* step_ = nullptr;
    FpState own_{};
    FpState before_{};
    FpState after_{};
    bool sums_ = false;
};

struct Threads {
    Worker loader{"loading", 0x035F, 0x0000};          // precision unmasked; SSE all unmasked
    // In 0x9FC0, 0x8000 is FTZ, 0x0040 is DAZ and 0x1F80 masks every SSE exception, so SSE code
    // does not trap on this thread, unlike on the other two.
    Worker configurer{"configuring", 0x1332, 0x9FC0};  // FTZ, DAZ
    Worker filterer{"filtering", 0x0372, 0x6000};      // round toward zero, all unmasked
};

// Gives null when the export is missing, so callers must test the pointer before use. The step
// through void* avoids a direct cast between unrelated function types.
template <class F>
F Find(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Stricter than comparing floats: 0.0 and -0.0 differ here, while NaNs with identical bits match.
// The size test comes first because memcmp reads the length of a from both.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// ---- Quenzel.dll ------------------------------------------------------------

struct HostSession {
    HMODULE module = nullptr;
    void (*set)(const FilterParameters*) = nullptr;
    void (*apply)(float*, std::uint32_t) = nullptr;
    std::vector<float> output;
};

// Load, then two designs each with a stream in uneven blocks, a rejected set
// in between, and unload. `load`, `configure` and `filter` say which thread
// runs which kind of call.
std::vector<float> RunHostSession(const std::string& path, const Runner& load,
                                  const Runner& configure, const Runner& filter) {
    HostSession s;
    load("LoadLibrary", [&] {
        s.module = LoadLibraryA(path.c_str());
        if (s.module == nullptr) return;
        s.set = Find<void (*)(const FilterParameters*)>(s.module, "fnFiltersSetParameters");
        s.apply = Find<void (*)(float*, std::uint32_t)>(s.module, "fnApplyFilterCallback");
    });
    const bool found = s.module != nullptr && s.set != nullptr && s.apply != nullptr;
    EXPECT_TRUE(found) << path << " or its exports not found";
    // An empty result marks a failed session, which ExpectSameAcrossThreads rejects for the
    // reference run.
    if (!found) return {};
    const FilterParameters designs[] = {
        {2, Bandpass, Kaiser, 48000.0f, 300.0f, 5000.0f, 1.5f, 600.0f},
        {3, Lowpass, Blackman, 44100.0f, 4000.0f, 0.0f, 1.0f, 1100.0f},
    };
    // Equal to the second design except for the last field, 1 instead of 1100.
    const FilterParameters rejected{3, Lowpass, Blackman, 44100.0f, 4000.0f, 0.0f, 1.0f, 1.0f};
    // Frames per call, adding up to 5700 for each design, that is 11400 samples at two channels
    // and 17100 at three.
    const std::size_t blocks[] = {1, 333, 64, 4097, 5, 1200};
    for (const FilterParameters& p : designs) {
        configure("fnFiltersSetParameters", [&] { s.set(&p); });
        const std::size_t C = static_cast<std::size_t>(p.Channels);
        for (const std::size_t frames : blocks) {
            // The number of samples gathered so far is the second argument, so it varies along the
            // stream yet is the same at the same point of both runs.
            std::vector<float> block =
                host::Signal(frames * C, static_cast<std::uint32_t>(s.output.size()));
            // The length is passed in bytes: 333 frames of two channels are 666 floats, or 2664
            // bytes.
            filter("fnApplyFilterCallback",
                   [&] { s.apply(block.data(), static_cast<std::uint32_t>(block.size() * 4)); });
            s.output.insert(s.output.end(), block.begin(), block.end());
        }
        configure("fnFiltersSetParameters (rejected)", [&] { s.set(&rejected); });
        std::vector<float> passed = host::Signal(300, 1);
        filter("fnApplyFilterCallback (bypass)",
               [&] { s.apply(passed.data(), static_cast<std::uint32_t>(passed.size() * 4)); });
        // The samples after the rejected set are not checked against their input here; they join
        // the output and are compared between the two runs.
        s.output.insert(s.output.end(), passed.begin(), passed.end());
    }
    // The function pointers in s must not be called after this, so it follows the last step.
    load("FreeLibrary", [&] { FreeLibrary(s.module); });
    return s.output;
}

// ---- quenzel_engine.dll -----------------------------------------------------

struct EngineSession {
    HMODULE module = nullptr;
    QuenzelFilter* (*create)(const FilterParameters*, const char**) = nullptr;
    QuenzelFilter* (*createWithTaps)(const float*, int32_t, int32_t, const char**) = nullptr;
    void (*process)(QuenzelFilter*, const float*, float*, size_t) = nullptr;
    void (*reset)(QuenzelFilter*) = nullptr;
    void (*destroy)(QuenzelFilter*) = nullptr;
    std::vector<float> output;
};

// Two filters made on one thread, fed in turns on another, one of them reset
// in between.
std::vector<float> RunEngineSession(const std::string& path, const Runner& load,
                                    const Runner& configure, const Runner& filter) {
    EngineSession s;
    load("LoadLibrary", [&] {
        s.module = LoadLibraryA(path.c_str());
        if (s.module == nullptr) return;
        s.create = Find<decltype(s.create)>(s.module, "quenzel_filter_new");
        s.createWithTaps =
            Find<decltype(s.createWithTaps)>(s.module, "quenzel_filter_new_with_taps");
        s.process = Find<decltype(s.process)>(s.module, "quenzel_filter_process");
        s.reset = Find<decltype(s.reset)>(s.module, "quenzel_filter_reset");
        s.destroy = Find<decltype(s.destroy)>(s.module, "quenzel_filter_free");
    });
    const bool found =
        s.module != nullptr && s.create && s.createWithTaps && s.process && s.reset && s.destroy;
    EXPECT_TRUE(found) << path << " or its exports not found";
    if (!found) return {};
    QuenzelFilter* filters[2] = {};
    // Has to agree with p.Channels and with the channel count 1 given to createWithTaps, since it
    // sizes the buffers handed to process.
    const std::size_t channels[2] = {2, 1};
    const FilterParameters p{2, Highpass, Hamming, 44100.0f, 2500.0f, 0.0f, 0.8f, 700.0f};
    const std::vector<float> taps = host::Signal(97, 5);
    configure("quenzel_filter_new, quenzel_filter_new_with_taps", [&] {
        filters[0] = s.create(&p, nullptr);
        filters[1] = s.createWithTaps(taps.data(), static_cast<int32_t>(taps.size()), 1, nullptr);
    });
    const bool made = filters[0] != nullptr && filters[1] != nullptr;
    EXPECT_TRUE(made) << "a filter was not made";
    if (!made) return {};
    const std::size_t blocks[] = {700, 1, 9000, 33, 2048};
    for (int round = 0; round < 2; ++round) {
        for (std::size_t b = 0; b < std::size(blocks); ++b) {
            // Alternates the filters: the first gets the blocks of 700, 9000 and 2048 frames, the
            // second those of 1 and 33.
            const std::size_t f = b % 2;
            const std::size_t frames = blocks[b];
            const std::vector<float> input =
                host::Signal(frames * channels[f], static_cast<std::uint32_t>(b + 1));
            // Output goes to a separate buffer of the input's size, unlike the in-place calls of
            // the host session.
            std::vector<float> block(input.size());
            filter("quenzel_filter_process",
                   [&] { s.process(filters[f], input.data(), block.data(), frames); });
            s.output.insert(s.output.end(), block.begin(), block.end());
        }
        // Only the first filter is reset, so in the second round the other continues from its
        // first-round calls with the same inputs.
        configure("quenzel_filter_reset", [&] { s.reset(filters[0]); });
    }
    // The filters are released on the thread that made them, and before the library holding their
    // code is unloaded.
    configure("quenzel_filter_free", [&] {
        s.destroy(filters[0]);
        s.destroy(filters[1]);
    });
    load("FreeLibrary", [&] { FreeLibrary(s.module); });
    return s.output;
}

using Session = std::vector<float> (*)(const std::string&, const Runner&, const Runner&,
                                       const Runner&);

// Runs the session twice, first directly on this thread as the reference, then through three
// workers, and compares the outputs bit for bit.
void ExpectSameAcrossThreads(const char* name, Session session) {
    // Declared before the workers, so it is destroyed after their threads have ended.
    const TrapRecorder traps;
    host::SetDefaultFpMode();
    const std::string path = host::ModulePath(name);
    // Calls the step in place, without the trap and mode checks that Worker::Run adds.
    const Runner here = [](const char*, const Step& step) { step(); };
    const std::vector<float> oneThread = session(path, here, here, here);
    // Two failed sessions would both be empty and compare equal, so the reference must hold
    // samples.
    ASSERT_FALSE(oneThread.empty());

    Threads t;
    // The runner keeps a reference to its worker, which is valid because t outlives the session
    // call.
    const auto on = [](Worker& w) {
        return Runner([&w](const char* what, const Step& step) { w.Run(what, step); });
    };
    const std::vector<float> threeThreads =
        session(path, on(t.loader), on(t.configurer), on(t.filterer));
    EXPECT_TRUE(SameBits(threeThreads, oneThread))
        << host::Format("%zu samples on three threads, %zu on one, or different bits",
                        threeThreads.size(), oneThread.size());
}

}  // namespace

// Loaded, configured and fed on three threads, as on one.
TEST(ThreeHostThreads, HostLibraryAsOnOne) {
    ExpectSameAcrossThreads("Quenzel.dll", RunHostSession);
}

// Here creating, resetting and freeing filters fall to the configuring thread, while the filtering
// thread does the processing.
TEST(ThreeHostThreads, EngineAsOnOne) {
    ExpectSameAcrossThreads("quenzel_engine.dll", RunEngineSession);
}
