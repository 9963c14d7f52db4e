// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Parameter changes in mid-stream, through the plugins' C interfaces as
// hosts call them: LV2 through lilv, with a worker on a thread of its own
// (as jalv runs it live), with one run inline (as jalv does when it is not
// threaded) and without one (as lv2apply runs it: the plugin's own thread
// designs), and LADSPA through dlopen (its own thread too). For every plan
// of blocks and changes:
//   - up to a block boundary the output is, sample for sample, the old
//     set's output on the whole stream; from there it crossfades linearly
//     to the new set's output over 20 ms, and from the end of the fade on
//     it is the new set's output on the whole stream: the new kernel starts
//     from the real input history, however long it is;
//   - with a worker the change comes in at the next block, or at the block
//     that asked for it (inline); on the plugin's own thread, at a later one;
//   - the latency output follows the kernel that is fading in; a refused
//     set changes nothing audible; gain 0 is silence; disabled is the input
//     delayed by the latency;
//   - no run allocates or takes a lock (the test counts both), so none
//     designs.
// Then the spike a change makes in a 1 kHz tone, and the host's
// flush-to-zero kept.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ladspa.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quenzel_engine.h"
#include "realtime_counters.h"

namespace {

using quenzel::testing::ArmRealtimeCounters;
using quenzel::testing::DisarmRealtimeCounters;

constexpr double Rate = 48000.0;
constexpr uint32_t MaxBlock = 4096;
// The plugins' documented crossfade, 20 ms.
const std::size_t FadeFrames = static_cast<std::size_t>(std::lround(0.02 * Rate));

struct Controls {
    float type, window, fc1, fc2, df, gain, phase = 0, enabled = 1, method = 0;
};

const Controls Defaults{0, 3, 3000, 6000, 2000, 1};
const Controls LongBandpass{2, 4, 500, 4000, 150, 1};  // 3201 taps: longer than any block
const Controls ShortHighpass{1, 1, 5000, 0, 1000, 2};  // 149 taps
const Controls Blackman{0, 2, 2000, 0, 400, 0.5f};     // 661 taps
const Controls Rejected{0, 3, 30000, 0, 2000, 1};      // fc1 above Nyquist
const Controls MinimumPhase{1, 1, 5000, 0, 1000, 2, 1};
// Each change of the plan below moves the latency, which tells the test
// when a design thread's result has come in.
const Controls Silent{0, 2, 2000, 0, 500, 0};             // 529 taps, gain 0
const Controls Disabled{0, 2, 2000, 0, 300, 0.5f, 0, 0};  // 881 taps' latency

FilterParameters ToParameters(const Controls& c, int channels) {
    return FilterParameters{channels,
                            static_cast<int32_t>(c.type),
                            static_cast<int32_t>(c.window),
                            static_cast<float>(Rate),
                            c.fc1,
                            c.fc2,
                            c.gain == 0.0f ? 1.0f : c.gain,
                            c.df};
}

// What the engine makes of a set as the plugins document it: its filter
// (minimum phase: quenzel_minimum_phase's taps), its latency (minimum phase:
// the impulse response's peak), or nothing when it refuses the set.
struct Reference {
    std::shared_ptr<QuenzelFilter> filter;
    int latency = 0;
};
std::optional<Reference> EngineReference(const Controls& c, int channels) {
    const FilterParameters p = ToParameters(c, channels);
    QuenzelFilter* f = quenzel_filter_new(&p, nullptr);
    if (f == nullptr) return std::nullopt;
    Reference r{std::shared_ptr<QuenzelFilter>(f, quenzel_filter_free), quenzel_filter_latency(f)};
    if (c.phase == 1.0f) {
        std::vector<float> taps(static_cast<std::size_t>(quenzel_filter_tap_count(f)));
        EXPECT_EQ(
            quenzel_minimum_phase(quenzel_filter_taps(f), quenzel_filter_tap_count(f), taps.data()),
            QUENZEL_OK);
        r.filter.reset(quenzel_filter_new_with_taps(taps.data(), static_cast<int32_t>(taps.size()),
                                                    channels, nullptr),
                       quenzel_filter_free);
        r.latency = static_cast<int>(
            std::max_element(taps.begin(), taps.end(),
                             [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
            taps.begin());
    }
    return r;
}

// The set's output for the whole stream.
std::vector<float> EngineOutput(const Controls& c, int channels, const std::vector<float>& input) {
    std::optional<Reference> r = EngineReference(c, channels);
    if (!r) return {};
    const auto C = static_cast<std::size_t>(channels);
    std::vector<float> out(input.size(), 0.0f);
    if (c.enabled == 0.0f) {
        const std::size_t delay = static_cast<std::size_t>(r->latency) * C;
        std::copy(input.begin(), input.end() - static_cast<std::ptrdiff_t>(delay),
                  out.begin() + static_cast<std::ptrdiff_t>(delay));
    } else if (c.gain != 0.0f) {
        quenzel_filter_process(r->filter.get(), input.data(), out.data(), input.size() / C);
    }
    return out;
}

// One plugin instance with its port buffers, driven as a host drives it.
class Host {
public:
    explicit Host(int channels, bool inPlace) : channels_(channels), inPlace_(inPlace) {
        for (int c = 0; c < channels; ++c) {
            in_[c].assign(MaxBlock, 0.0f);
            out_[c].assign(MaxBlock, 0.0f);
        }
    }
    virtual ~Host() = default;
    virtual void Run(uint32_t frames) = 0;
    virtual bool ReportsValid() const = 0;
    // The plugin's own thread designs (no host worker): a change comes in
    // a few milliseconds later, at a block the host cannot predict.
    virtual bool DesignsOnItsOwn() const = 0;
    // A host's worker thread is still working on a request.
    virtual bool WorkerBusy() const { return false; }

    void Set(const Controls& c) {
        controls_ = {c.type, c.window, c.fc1, c.fc2, c.df, c.gain, c.phase, c.enabled, c.method};
    }
    float* In(int c) { return in_[c].data(); }
    float* Out(int c) { return inPlace_ ? in_[c].data() : out_[c].data(); }
    float latency = -1.0f;
    float valid = -1.0f;

protected:
    int channels_;
    bool inPlace_;
    std::array<float, 9> controls_{0, 3, 3000, 6000, 2000, 1, 0, 1, 0};

private:
    std::array<std::vector<float>, 2> in_, out_;
};

// LV2 through lilv, from the bundle LV2_PATH finds.
class Lv2Host : public Host {
public:
    enum class Worker { None, Inline, Thread };

    Lv2Host(int channels, bool inPlace, Worker worker, const Controls& initial)
        : Host(channels, inPlace), mode_(worker) {
        Set(initial);
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* uri =
            lilv_new_uri(world_, channels == 1 ? "urn:quenzel:lv2:mono" : "urn:quenzel:lv2:stereo");
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        if (plugin_ == nullptr) return;
        schedule_ = {this, &Lv2Host::ScheduleWork};
        scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
        const LV2_Feature* features[] = {worker != Worker::None ? &scheduleFeature_ : nullptr,
                                         nullptr};
        instance_ = lilv_plugin_instantiate(plugin_, Rate, features);
        if (instance_ == nullptr) return;
        worker_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
        const char* const mono[2][1] = {{"in"}, {"out"}};
        const char* const stereo[2][2] = {{"in_l", "in_r"}, {"out_l", "out_r"}};
        for (int c = 0; c < channels; ++c) {
            Connect(channels == 1 ? mono[0][c] : stereo[0][c], In(c));
            Connect(channels == 1 ? mono[1][c] : stereo[1][c], Out(c));
        }
        const char* symbols[] = {"type", "window", "fc1",     "fc2",   "df",
                                 "gain", "phase",  "enabled", "method"};
        for (int k = 0; k < 9; ++k) Connect(symbols[k], &controls_[static_cast<std::size_t>(k)]);
        Connect("latency", &latency);
        Connect("valid", &valid);
        lilv_instance_activate(instance_);
        if (worker == Worker::Thread) thread_ = std::thread(&Lv2Host::WorkerThread, this);
    }
    ~Lv2Host() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (instance_ != nullptr) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
        lilv_world_free(world_);
    }
    bool Loaded() const { return instance_ != nullptr && worker_ != nullptr; }
    bool ReportsValid() const override { return true; }
    bool DesignsOnItsOwn() const override { return mode_ == Worker::None; }
    bool WorkerBusy() const override {
        return mode_ == Worker::Thread && mailbox_.load(std::memory_order_acquire) == Requested;
    }

    // One cycle as jalv runs it: run, then the worker's answers that have
    // come in, in the audio thread. A threaded worker works on while the
    // audio thread goes on, as jalv's does.
    void Run(uint32_t frames) override {
        lilv_instance_run(instance_, frames);
        if (scheduled_) {
            // As a real-time host's next periods would come: the worker has
            // the design ready by then, however slow the build (sanitizers)
            // or busy the machine. It hands the design over and, the stream
            // standing still, stops keeping it up to date.
            scheduled_ = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int k = 0; k < 2000 && WorkerBusy(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (mailbox_.load(std::memory_order_acquire) == Answered) {
            mailbox_.store(Idle, std::memory_order_release);
            const uint32_t done = 1;
            worker_->work_response(lilv_instance_get_handle(instance_), sizeof done, &done);
        }
        for (std::size_t i = 0; i < responseCount_; ++i)
            worker_->work_response(lilv_instance_get_handle(instance_), responses_[i].size,
                                   responses_[i].data.data());
        responseCount_ = 0;
        if (worker_->end_run != nullptr) worker_->end_run(lilv_instance_get_handle(instance_));
    }

private:
    struct Response {
        uint32_t size;
        std::array<unsigned char, 64> data;
    };

    void Connect(const char* symbol, void* buffer) {
        LilvNode* s = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, s);
        lilv_node_free(s);
        ASSERT_NE(port, nullptr) << symbol;
        lilv_instance_connect_port(instance_, lilv_port_get_index(plugin_, port), buffer);
    }

    // Inline, the work is done at once on the calling (audio) thread; else
    // it is handed to the worker thread. The answer waits for the end of
    // the run either way. Nothing here allocates or locks.
    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                          const void* data) {
        auto* self = static_cast<Lv2Host*>(handle);
        if (self->mode_ == Worker::Inline)
            return self->worker_->work(lilv_instance_get_handle(self->instance_), &Lv2Host::Respond,
                                       self, size, data);
        if (size > self->request_.size()) return LV2_WORKER_ERR_NO_SPACE;
        // A host's worker queues requests: the last one, taken over
        // already, is finishing.
        while (self->mailbox_.load(std::memory_order_acquire) == Requested)
            std::this_thread::yield();
        std::memcpy(self->request_.data(), data, size);
        self->requestSize_ = size;
        self->mailbox_.store(Requested, std::memory_order_release);
        self->scheduled_ = true;
        return LV2_WORKER_SUCCESS;
    }
    void WorkerThread() {
        while (!stop_) {
            if (mailbox_.load(std::memory_order_acquire) != Requested) {
                std::this_thread::yield();
                continue;
            }
            worker_->work(lilv_instance_get_handle(instance_), &Lv2Host::RespondLater, this,
                          requestSize_, request_.data());
            mailbox_.store(Answered, std::memory_order_release);
        }
    }
    // From the worker thread: the answer is delivered by the next cycle.
    static LV2_Worker_Status RespondLater(LV2_Worker_Respond_Handle, uint32_t, const void*) {
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                     const void* data) {
        auto* self = static_cast<Lv2Host*>(handle);
        if (self->responseCount_ == self->responses_.size() || size > 64)
            return LV2_WORKER_ERR_NO_SPACE;
        Response& r = self->responses_[self->responseCount_++];
        r.size = size;
        std::memcpy(r.data.data(), data, size);
        return LV2_WORKER_SUCCESS;
    }

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* worker_ = nullptr;
    LV2_Worker_Schedule schedule_{};
    LV2_Feature scheduleFeature_{};
    std::array<Response, 4> responses_{};
    std::size_t responseCount_ = 0;
    Worker mode_;
    enum : int { Idle, Requested, Answered };
    std::atomic<int> mailbox_{Idle};
    bool scheduled_ = false;  // by the run in hand
    std::array<unsigned char, 64> request_{};
    uint32_t requestSize_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// LADSPA through dlopen, ports by index in the documented order.
class LadspaHost : public Host {
public:
    LadspaHost(int channels, bool inPlace, const Controls& initial) : Host(channels, inPlace) {
        Set(initial);
        library_ = dlopen(QUENZEL_LADSPA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) return;
        auto describe =
            reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_, "ladspa_descriptor"));
        const std::string label = channels == 1 ? "quenzel_mono" : "quenzel_stereo";
        for (unsigned long i = 0; describe != nullptr && describe(i) != nullptr; ++i)
            if (label == describe(i)->Label) descriptor_ = describe(i);
        if (descriptor_ == nullptr) return;
        ArmRealtimeCounters();
        handle_ = descriptor_->instantiate(descriptor_, static_cast<unsigned long>(Rate));
        instantiationAllocations = DisarmRealtimeCounters().allocations;
        const auto C = static_cast<unsigned long>(channels);
        for (unsigned long c = 0; c < C; ++c) {
            descriptor_->connect_port(handle_, c, In(static_cast<int>(c)));
            descriptor_->connect_port(handle_, C + c, Out(static_cast<int>(c)));
        }
        for (unsigned long k = 0; k < 6; ++k)
            descriptor_->connect_port(handle_, 2 * C + k, &controls_[k]);
        descriptor_->connect_port(handle_, 2 * C + 6, &latency);
        descriptor_->connect_port(handle_, 2 * C + 7, &controls_[6]);
        descriptor_->connect_port(handle_, 2 * C + 8, &controls_[8]);
        descriptor_->activate(handle_);
    }
    ~LadspaHost() override {
        if (handle_ != nullptr) descriptor_->cleanup(handle_);
        if (library_ != nullptr) dlclose(library_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    bool ReportsValid() const override { return false; }
    bool DesignsOnItsOwn() const override { return true; }
    void Run(uint32_t frames) override { descriptor_->run(handle_, frames); }
    long instantiationAllocations = 0;

private:
    void* library_ = nullptr;
    const LADSPA_Descriptor* descriptor_ = nullptr;
    LADSPA_Handle handle_ = nullptr;
};

enum class Kind { Lv2ThreadWorker, Lv2InlineWorker, Lv2NoWorker, Ladspa };

struct Case {
    Kind kind;
    int channels;
    bool inPlace;
};

std::string Name(const Case& c) {
    const char* kinds[] = {"Lv2ThreadWorker", "Lv2InlineWorker", "Lv2NoWorker", "Ladspa"};
    return std::string(kinds[static_cast<int>(c.kind)]) + (c.channels == 1 ? "Mono" : "Stereo") +
           (c.inPlace ? "InPlace" : "");
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c);
}

// The controls are set to `initial` before activation.
std::unique_ptr<Host> MakeHost(const Case& c, const Controls& initial = Defaults) {
    if (c.kind == Kind::Ladspa) {
        auto h = std::make_unique<LadspaHost>(c.channels, c.inPlace, initial);
        EXPECT_TRUE(h->Loaded()) << QUENZEL_LADSPA_LIBRARY << ": " << dlerror();
        if (!h->Loaded()) return nullptr;
        if (quenzel::testing::RealtimeCountersSeeAllocations()) {
            EXPECT_GT(h->instantiationAllocations, 0)
                << "the counters do not see the plugin's allocations";
        }
        return h;
    }
    const Lv2Host::Worker w = c.kind == Kind::Lv2ThreadWorker   ? Lv2Host::Worker::Thread
                              : c.kind == Kind::Lv2InlineWorker ? Lv2Host::Worker::Inline
                                                                : Lv2Host::Worker::None;
    auto h = std::make_unique<Lv2Host>(c.channels, c.inPlace, w, initial);
    EXPECT_TRUE(h->Loaded()) << "lilv cannot load the bundle from LV2_PATH";
    if (!h->Loaded()) return nullptr;
    return h;
}

// A block of the plan: the controls the host sets before it (if any), then
// a run of `frames` frames.
struct Step {
    uint32_t frames;
    std::optional<Controls> change;
};

const Step Plan[] = {
    {256, std::nullopt}, {1, std::nullopt},        {700, LongBandpass},  {2500, std::nullopt},
    {128, std::nullopt}, {0, ShortHighpass},  // a change seen first by a run of 0 frames
    {0, std::nullopt},   {1024, std::nullopt},     {333, Rejected},      {400, std::nullopt},
    {77, Blackman},      {MaxBlock, std::nullopt}, {64, Silent},         {2048, std::nullopt},
    {5, MinimumPhase},   {1500, std::nullopt},     {100, Disabled},      {1500, std::nullopt},
    {5, Defaults},       {1500, std::nullopt},     {2048, std::nullopt},
};

// The input: noise that differs between channels and blocks.
std::vector<float> Noise(std::size_t n, uint32_t seed) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) * 0x1p-24f;
    }
    return v;
}

// What a run records.
struct RunRecord {
    std::size_t start, frames;
    float latency, valid;
};

// Drives `host` through `steps` with `input`, returning its output; after a
// run that saw a change, sleeps `settle` and then, however busy the machine,
// until a host's worker thread has finished (it designs meanwhile, as in
// real time; the plugin's own thread must not need it).
std::vector<float> Drive(Host& host, int channels, const std::vector<float>& input,
                         const std::vector<Step>& steps, std::chrono::milliseconds settle,
                         std::vector<RunRecord>& runs, long& allocations, long& locks) {
    const auto C = static_cast<std::size_t>(channels);
    std::vector<float> output(input.size(), 0.0f);
    std::size_t frame = 0;
    for (const Step& s : steps) {
        if (s.change) host.Set(*s.change);
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < s.frames; ++f)
                host.In(static_cast<int>(ch))[f] = input[(frame + f) * C + ch];
        ArmRealtimeCounters();
        host.Run(s.frames);
        const auto counts = DisarmRealtimeCounters();
        allocations += counts.allocations;
        locks += counts.locks;
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < s.frames; ++f)
                output[(frame + f) * C + ch] = host.Out(static_cast<int>(ch))[f];
        runs.push_back({frame, s.frames, host.latency, host.valid});
        frame += s.frames;
        if (s.change && settle.count() > 0) {
            std::this_thread::sleep_for(settle);
            for (int k = 0; k < 2000 && host.WorkerBusy(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return output;
}

// No settle: a host's worker thread is given its time by the host itself
// (Lv2Host::Run), and the plugin's own thread must not need any.
std::chrono::milliseconds SettleFor(const Host&) {
    return std::chrono::milliseconds(0);
}

// The input delayed by `latency` frames: a refused set's pass-through.
std::vector<float> Delayed(const std::vector<float>& input, int latency, int channels) {
    const auto delay = static_cast<std::ptrdiff_t>(latency) * channels;
    std::vector<float> out(input.size(), 0.0f);
    std::copy(input.begin(), input.end() - delay, out.begin() + delay);
    return out;
}

// The plan as long segments, one set each, in blocks of every size the
// plan has: each change is in and its fade over well before the next, with
// a worker or without.
std::vector<Step> Segments(const std::vector<Controls>& sets, std::size_t segmentFrames) {
    const uint32_t sizes[] = {1, 700, 2500, 128, 0, 1024, 333, 400, 77, MaxBlock, 64, 5};
    std::vector<Step> steps;
    std::size_t k = 0;
    for (const Controls& set : sets) {
        steps.push_back({256, set});
        for (std::size_t done = 256; done < segmentFrames;) {
            const uint32_t n = std::min<uint32_t>(sizes[k++ % std::size(sizes)],
                                                  static_cast<uint32_t>(segmentFrames - done));
            steps.push_back({n, std::nullopt});
            done += n;
        }
    }
    return steps;
}

class LiveChange : public ::testing::TestWithParam<Case> {};

// Every set of the plan, once it is in: bit for bit the engine's output for
// it on the whole stream (the new kernel started from the real input
// history), its latency reported; a refused set the input, delayed by the
// latency in force; gain 0 silence; disabled the input delayed by the
// set's latency. No run allocates or takes a lock.
TEST_P(LiveChange, EachSetIsTheEnginesOutputOnceItIsIn) {
    const Case c = GetParam();
    const auto C = static_cast<std::size_t>(c.channels);
    std::unique_ptr<Host> host = MakeHost(c);
    ASSERT_NE(host, nullptr);
    std::vector<Controls> sets = {LongBandpass, ShortHighpass, Rejected, Blackman,
                                  Silent,       MinimumPhase,  Disabled, Defaults};
    if (c.kind == Kind::Ladspa)  // no enabled port
        sets.erase(std::find_if(sets.begin(), sets.end(),
                                [](const Controls& s) { return s.enabled == 0.0f; }));
    constexpr std::size_t Segment = 9000;
    const std::vector<Step> steps = Segments(sets, Segment);
    const std::vector<float> input =
        Noise(sets.size() * Segment * C, 99u + static_cast<uint32_t>(C));
    std::vector<RunRecord> runs;
    long allocations = 0, locks = 0;
    const std::vector<float> output =
        Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
    // An inline worker is the host choosing to design in its audio thread.
    if (c.kind != Kind::Lv2InlineWorker) {
        EXPECT_EQ(allocations, 0) << "run allocated";
    }
    EXPECT_EQ(locks, 0) << "run took a lock";

    int inForce = EngineReference(Defaults, c.channels)->latency;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const std::optional<Reference> r = EngineReference(sets[k], c.channels);
        const int latency = r ? r->latency : inForce;
        const std::vector<float> want =
            r ? EngineOutput(sets[k], c.channels, input) : Delayed(input, inForce, c.channels);
        // The last 2000 frames of the segment.
        const std::size_t end = (k + 1) * Segment;
        const auto last = std::find_if(runs.rbegin(), runs.rend(), [&](const RunRecord& run) {
            return run.start < end && run.frames > 0;
        });
        for (std::size_t i = (end - 2000) * C; i < end * C; ++i)
            ASSERT_EQ(std::memcmp(&output[i], &want[i], sizeof(float)), 0)
                << Name(c) << ", set " << k << ", frame " << i / C << " (latency " << last->latency
                << "): " << output[i] << " against " << want[i];
        std::size_t in = 0;
        for (const RunRecord& run : runs)
            if (run.start >= k * Segment && run.latency == static_cast<float>(latency)) {
                in = run.start;
                break;
            }
        EXPECT_EQ(last->latency, static_cast<float>(latency)) << "set " << k << ", in at " << in;
        if (host->ReportsValid()) {
            EXPECT_EQ(last->valid, r ? 1.0f : 0.0f) << "set " << k;
        }
        inForce = latency;
    }
}

// Without a host worker the render does not depend on the machine's speed:
// a change asked for at frame F comes in at the first block from F + 50 ms
// on, and a render with the host sleeping between blocks (as in real time)
// is the same, bit for bit, as one flat out.
TEST_P(LiveChange, WithoutAWorkerEveryRenderIsTheSame) {
    const Case c = GetParam();
    if (!(c.kind == Kind::Lv2NoWorker || c.kind == Kind::Ladspa)) GTEST_SKIP();
    const auto C = static_cast<std::size_t>(c.channels);
    const std::vector<Step> steps = Segments({LongBandpass, MinimumPhase, Blackman}, 6000);
    std::size_t total = 0;
    for (const Step& s : steps) total += s.frames;
    const std::vector<float> input = Noise(total * C, 11u);
    std::vector<float> renders[2];
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<Host> host = MakeHost(c);
        ASSERT_NE(host, nullptr);
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        // The second pass sleeps after every change: its design is ready long before its frame.
        renders[pass] =
            Drive(*host, c.channels, input, steps, std::chrono::milliseconds(pass == 0 ? 0 : 150),
                  runs, allocations, locks);
    }
    ASSERT_EQ(renders[0].size(), renders[1].size());
    for (std::size_t i = 0; i < renders[0].size(); ++i)
        ASSERT_EQ(std::memcmp(&renders[0][i], &renders[1][i], sizeof(float)), 0)
            << Name(c) << ": the renders differ at frame " << i / C;
    // The first change: asked for at frame 0 of its segment (256), in at the
    // first block from 256 + 2400 on, where the output leaves the load-time set's.
    const std::vector<float> old = EngineOutput(Defaults, c.channels, input);
    std::size_t frame = 0, due = 0;
    for (const Step& s : steps) {
        if (frame >= 256 + 2400) {
            due = frame;
            break;
        }
        frame += s.frames;
    }
    for (std::size_t i = 0; i < due * C; ++i)
        ASSERT_EQ(std::memcmp(&renders[0][i], &old[i], sizeof(float)), 0) << "frame " << i / C;
    EXPECT_NE(std::memcmp(&renders[0][due * C], &old[due * C], 64 * C * sizeof(float)), 0)
        << "the change did not come in at frame " << due;
}

// A refused set, in mid-stream or given before activation (a saved session
// reloaded): the input passes through, delayed by the latency in force,
// never another filter, and `valid` says so.
TEST_P(LiveChange, ARefusedSetPassesTheInputThrough) {
    const Case c = GetParam();
    const auto C = static_cast<std::size_t>(c.channels);
    {
        std::unique_ptr<Host> host = MakeHost(c);
        ASSERT_NE(host, nullptr);
        const std::vector<Step> steps = Segments({Blackman, Rejected}, 9000);
        const std::vector<float> input = Noise(18000 * C, 7u);
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        const std::vector<float> output =
            Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
        const int latency = EngineReference(Blackman, c.channels)->latency;
        const std::vector<float> want = Delayed(input, latency, c.channels);
        for (std::size_t i = 16000 * C; i < output.size(); ++i)
            ASSERT_EQ(std::memcmp(&output[i], &want[i], sizeof(float)), 0) << "frame " << i / C;
        if (host->ReportsValid()) {
            EXPECT_EQ(runs[1].valid, 1.0f);
            EXPECT_EQ(runs.back().valid, 0.0f);
        }
        EXPECT_EQ(runs.back().latency, static_cast<float>(latency));
    }
    {
        // Set before activation: the instance never plays the load-time set.
        std::unique_ptr<Host> host = MakeHost(c, Rejected);
        ASSERT_NE(host, nullptr);
        const std::vector<float> input = Noise(4096 * C, 5u);
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < 4096; ++f)
                host->In(static_cast<int>(ch))[f] = input[f * C + ch];
        host->Run(4096);
        const int latency = EngineReference(Defaults, c.channels)->latency;
        const std::vector<float> want = Delayed(input, latency, c.channels);
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < 4096; ++f)
                ASSERT_EQ(host->Out(static_cast<int>(ch))[f], want[f * C + ch]) << "frame " << f;
        EXPECT_EQ(host->latency, static_cast<float>(latency));
        if (host->ReportsValid()) {
            EXPECT_EQ(host->valid, 0.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LiveChange,
    ::testing::Values(Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Lv2ThreadWorker, 2, true},
                      Case{Kind::Lv2InlineWorker, 1, false}, Case{Kind::Lv2InlineWorker, 2, true},
                      Case{Kind::Lv2NoWorker, 1, false}, Case{Kind::Lv2NoWorker, 2, true},
                      Case{Kind::Ladspa, 1, false}, Case{Kind::Ladspa, 2, true}),
    [](const ::testing::TestParamInfo<Case>& i) { return Name(i.param); });

// A 1 kHz tone through the changes that clicked most, in 64-frame blocks:
// the loudest sample from the change to the end of the fade and the longer
// latency, against the louder of the steady states before and after.
class Spike : public ::testing::TestWithParam<Case> {};

TEST_P(Spike, AChangeIsNoLouderThanOneAndAHalfTimesTheSteadyState) {
    const Case c = GetParam();
    const struct {
        const char* what;
        Controls from, to;
    } changes[] = {
        {"fc1 3000 to 800", {0, 3, 3000, 6000, 2000, 1}, {0, 3, 800, 6000, 2000, 1}},
        {"df 2000 to 200", {0, 3, 3000, 6000, 2000, 1}, {0, 3, 3000, 6000, 200, 1}},
        {"gain 1 to 0.25", {0, 4, 3000, 6000, 500, 1}, {0, 4, 3000, 6000, 500, 0.25f}},
        {"linear to minimum phase", {0, 4, 3000, 6000, 500, 1}, {0, 4, 3000, 6000, 500, 1, 1}},
    };
    const auto C = static_cast<std::size_t>(c.channels);
    constexpr uint32_t Block = 64;
    constexpr std::size_t Frames = 48000;
    for (const auto& change : changes) {
        std::unique_ptr<Host> host = MakeHost(c);
        ASSERT_NE(host, nullptr);
        std::vector<float> input(Frames * C);
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float>(
                0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i / C) / Rate));
        std::vector<Step> steps(Frames / Block, Step{Block, std::nullopt});
        steps[0].change = change.from;
        const std::size_t at = Frames / 2;
        steps[at / Block].change = change.to;
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        const std::vector<float> out =
            Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
        EXPECT_EQ(allocations + locks, 0) << change.what;
        const auto peak = [&](std::size_t from, std::size_t to) {
            float m = 0.0f;
            for (std::size_t i = from * C; i < to * C; ++i) m = std::max(m, std::fabs(out[i]));
            return m;
        };
        const std::size_t settle =
            static_cast<std::size_t>(std::max(EngineReference(change.from, 1)->latency,
                                              EngineReference(change.to, 1)->latency)) +
            FadeFrames + 4800;  // with the design thread's delay
        ASSERT_LT(at + settle + 2400, Frames);
        const float steady = std::max(peak(at - 4800, at), peak(at + settle, Frames));
        const float transition = peak(at, at + settle);
        EXPECT_LE(transition, 1.5f * steady)
            << change.what << ": " << transition / steady << " times";
        std::printf("%s, %s: spike %.3f times the steady state\n", Name(c).c_str(), change.what,
                    static_cast<double>(transition / steady));
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, Spike,
                         ::testing::Values(Case{Kind::Lv2ThreadWorker, 1, false},
                                           Case{Kind::Lv2NoWorker, 2, false},
                                           Case{Kind::Ladspa, 1, false}),
                         [](const ::testing::TestParamInfo<Case>& i) { return Name(i.param); });

// A 1 kHz tone through changes of latency, in 64-frame blocks: its
// envelope (the loudest sample of each 1 ms, one period) never drops more
// than 1 dB below the steady state's during the change, and every block is
// the tone delayed by the latency that block reports (the two kernels of a
// fade are aligned, the shorter one delayed; linear-phase sets only, whose
// passband passes the tone in phase).
TEST_P(Spike, AChangeOfLatencyMakesNoDip) {
    const Case c = GetParam();
    const struct {
        const char* what;
        Controls from, to;
        bool linear;
    } changes[] = {
        {"df 2000 to 200", {0, 3, 3000, 6000, 2000, 1}, {0, 3, 3000, 6000, 200, 1}, true},
        {"df 200 to 2000", {0, 3, 3000, 6000, 200, 1}, {0, 3, 3000, 6000, 2000, 1}, true},
        {"linear to minimum phase",
         {0, 4, 3000, 6000, 500, 1},
         {0, 4, 3000, 6000, 500, 1, 1},
         false},
        {"minimum to linear phase",
         {0, 4, 3000, 6000, 500, 1, 1},
         {0, 4, 3000, 6000, 500, 1},
         false},
    };
    const auto C = static_cast<std::size_t>(c.channels);
    constexpr uint32_t Block = 64;
    constexpr std::size_t Frames = 48000;
    for (const auto& change : changes) {
        std::unique_ptr<Host> host = MakeHost(c, change.from);
        ASSERT_NE(host, nullptr);
        std::vector<float> tone(Frames), input(Frames * C);
        for (std::size_t f = 0; f < Frames; ++f) {
            tone[f] = static_cast<float>(
                0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(f) / Rate));
            for (std::size_t ch = 0; ch < C; ++ch) input[f * C + ch] = tone[f];
        }
        std::vector<Step> steps(Frames / Block, Step{Block, std::nullopt});
        const std::size_t at = Frames / 4;
        steps[at / Block].change = change.to;
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        const std::vector<float> out =
            Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
        const auto envelope = [&](std::size_t from) {
            float m = 0.0f;
            for (std::size_t i = from * C; i < (from + 48) * C; ++i)
                m = std::max(m, std::fabs(out[i]));
            return m;
        };
        const float steady = std::min(envelope(at - 960), envelope(Frames - 96));
        float lowest = steady;
        for (std::size_t f = at; f + 48 < Frames; f += 8) lowest = std::min(lowest, envelope(f));
        const double dip = 20.0 * std::log10(static_cast<double>(lowest / steady));
        std::printf("%s, %s: deepest dip %.2f dB (%.1f %% of the steady envelope)\n",
                    Name(c).c_str(), change.what, dip,
                    100.0 * static_cast<double>(lowest / steady));
        EXPECT_GE(dip, -1.0) << Name(c) << ", " << change.what;
        if (!change.linear) continue;
        // Each block against the tone delayed by the latency it reports.
        float worst = 0.0f;
        for (const RunRecord& run : runs) {
            if (run.start < 2048 || run.frames == 0) continue;
            const auto L = static_cast<std::size_t>(run.latency);
            for (std::size_t f = run.start; f < run.start + run.frames; ++f)
                worst = std::max(worst, std::fabs(out[f * C] - tone[f - L]));
        }
        EXPECT_LT(worst, 0.1f) << Name(c) << ", " << change.what
                               << ": a block is not the tone delayed by the latency it reports ("
                               << worst << " off)";
    }
}

// The fast method on long kernels, in 64-frame blocks: once the fade is
// over, within the partitioned method's stated error (1e-6 of the output's
// full scale) of the true convolution, at every 97th frame; the exact
// path's own rounding there is larger, some 3e-6. Run still allocates nothing.
TEST(FastMethod, WithinItsErrorOfTheExactOutput) {
    const Controls sets[] = {
        {0, 4, 1000, 0, 20, 1, 0, 1, 1},    // 24001 taps
        {2, 2, 300, 3400, 60, 1, 1, 1, 1},  // 4401 taps, minimum phase
    };
    for (const Case c : {Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Ladspa, 2, false}}) {
        for (const Controls& set : sets) {
            std::unique_ptr<Host> host = MakeHost(c);
            ASSERT_NE(host, nullptr);
            const auto C = static_cast<std::size_t>(c.channels);
            const std::vector<float> input = Noise(48000 * C, 5u);
            std::vector<Step> steps(48000 / 64, Step{64, std::nullopt});
            steps[0].change = set;
            std::vector<RunRecord> runs;
            long allocations = 0, locks = 0;
            const std::vector<float> out =
                Drive(*host, c.channels, input, steps, std::chrono::milliseconds(300), runs,
                      allocations, locks);
            EXPECT_EQ(allocations + locks, 0) << Name(c);
            Controls exact = set;
            exact.method = 0;
            const std::vector<float> want = EngineOutput(exact, c.channels, input);
            float worst = 0.0f, scale = 0.0f;
            for (std::size_t i = 24000 * C; i < out.size(); ++i) {
                worst = std::max(worst, std::fabs(out[i] - want[i]));
                scale = std::max(scale, std::fabs(want[i]));
            }
            worst /= scale;
            // Both against the true convolution, every 97th frame.
            std::optional<Reference> r = EngineReference(exact, c.channels);
            const float* h = quenzel_filter_taps(r->filter.get());
            const int n = quenzel_filter_tap_count(r->filter.get());
            double fastError = 0.0, exactError = 0.0;
            for (std::size_t i = 24000 * C; i < out.size(); i += 97 * C) {
                const std::size_t frame = i / C, ch = i % C;
                double y = 0.0;
                for (int k = 0; k < n && static_cast<std::size_t>(k) <= frame; ++k)
                    y += static_cast<double>(h[k]) *
                         static_cast<double>(input[(frame - static_cast<std::size_t>(k)) * C + ch]);
                fastError = std::max(fastError, std::fabs(static_cast<double>(out[i]) - y));
                exactError = std::max(exactError, std::fabs(static_cast<double>(want[i]) - y));
            }
            std::printf("against the float64 convolution: fast %.3g, exact %.3g of full scale\n",
                        fastError / static_cast<double>(scale),
                        exactError / static_cast<double>(scale));
            EXPECT_LE(fastError, 1e-6 * static_cast<double>(scale))
                << Name(c) << ", latency " << r->latency;
            EXPECT_EQ(runs.back().latency, static_cast<float>(r->latency));
            std::printf("%s, fast, latency %d: %.3g of full scale from the exact output\n",
                        Name(c).c_str(), r->latency, static_cast<double>(worst));
        }
    }
}

// The bundle's presets, as lilv reads them: each a set the engine accepts,
// for the plugin it applies to, and run through it the engine's output.
LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto* uris = static_cast<std::vector<std::string>*>(handle);
    for (std::size_t i = 0; i < uris->size(); ++i)
        if ((*uris)[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris->push_back(uri);
    return static_cast<LV2_URID>(uris->size());
}

void SetPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
    auto* values = static_cast<std::map<std::string, float>*>(user);
    float v = 0.0f;
    if (size == sizeof v) std::memcpy(&v, value, sizeof v);
    (*values)[symbol] = v;
}

TEST(Presets, EachIsASetTheEngineFiltersWith) {
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    std::vector<std::string> uris;
    LV2_URID_Map map{&uris, MapUri};
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    int found = 0;
    for (const Case c :
         {Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Lv2ThreadWorker, 2, false}}) {
        LilvNode* uri = lilv_new_uri(
            world, c.channels == 1 ? "urn:quenzel:lv2:mono" : "urn:quenzel:lv2:stereo");
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        ASSERT_NE(plugin, nullptr);
        LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
        LILV_FOREACH(nodes, i, presets) {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(world, preset);
            LilvState* state = lilv_state_new_from_world(world, &map, preset);
            ASSERT_NE(state, nullptr) << lilv_node_as_uri(preset);
            std::map<std::string, float> values;
            lilv_state_emit_port_values(state, SetPortValue, &values);
            const std::string label = lilv_state_get_label(state);
            lilv_state_free(state);
            Controls set = Defaults;
            for (const auto& [symbol, v] : values) {
                const char* symbols[] = {"type", "window", "fc1", "fc2", "df", "gain"};
                float* fields[] = {&set.type, &set.window, &set.fc1, &set.fc2, &set.df, &set.gain};
                bool known = false;
                for (int k = 0; k < 6; ++k)
                    if (symbol == symbols[k]) *fields[k] = v, known = true;
                EXPECT_TRUE(known) << label << " sets " << symbol;
            }
            EXPECT_EQ(values.size(), 6u) << label;
            ASSERT_TRUE(EngineReference(set, c.channels)) << label << ": the engine refuses it";
            ++found;

            std::unique_ptr<Host> host = MakeHost(c);
            ASSERT_NE(host, nullptr);
            const auto C = static_cast<std::size_t>(c.channels);
            const std::vector<float> input = Noise(12 * 480 * C, 3u);
            std::vector<Step> steps(12, Step{480, std::nullopt});
            steps[0].change = set;
            std::vector<RunRecord> runs;
            long allocations = 0, locks = 0;
            const std::vector<float> out =
                Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
            const std::vector<float> want = EngineOutput(set, c.channels, input);
            // In from the second block; the fade is over by the fourth.
            for (std::size_t k = 4 * 480 * C; k < out.size(); ++k)
                ASSERT_EQ(std::memcmp(&out[k], &want[k], sizeof(float)), 0)
                    << label << ", frame " << k / C;
        }
        lilv_nodes_free(presets);
        lilv_node_free(uri);
    }
    EXPECT_EQ(found, 8) << "four presets for each plugin";
    lilv_node_free(presetClass);
    lilv_world_free(world);
}

// Subnormal input (below 2^-126) is read as zero whatever the host's mode,
// so it costs no more than any other (plugins/bench: SubnormalBlock), and
// run gives the host its own mode back, flush-to-zero set or not. Input of
// normal size gives the engine's output bit for bit (the tests above).
TEST(HostFloatingPointMode, SubnormalsAreFlushedInEitherMode) {
    for (const Case c : {Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Ladspa, 2, false}}) {
        std::unique_ptr<Host> host = MakeHost(c);
        ASSERT_NE(host, nullptr);
        const unsigned saved = _mm_getcsr();
        for (const unsigned hostMode : {saved & ~0x8040u, saved | 0x8040u}) {
            for (int ch = 0; ch < c.channels; ++ch)
                for (uint32_t f = 0; f < 512; ++f)
                    host->In(ch)[f] = (f % 2 ? 1.0f : -1.0f) * 3e-39f;
            _mm_setcsr(hostMode);
            host->Run(512);
            const unsigned after = _mm_getcsr();
            _mm_setcsr(saved);
            EXPECT_EQ(after & 0xFFC0u, hostMode & 0xFFC0u)
                << Name(c) << ": the mode came back changed";
            for (int ch = 0; ch < c.channels; ++ch)
                for (uint32_t f = 0; f < 512; ++f)
                    ASSERT_EQ(host->Out(ch)[f], 0.0f) << Name(c) << ", frame " << f;
        }
    }
}

// Gain automated on a long minimum-phase design: the output follows within
// one crossfade (20 ms) of the change, long before the redesign at the new
// gain comes in, which then changes nothing audible; once it is in, the
// output is the engine's for the new set, bit for bit.
TEST(GainChange, FollowsWithinOneCrossfadeOnMinimumPhase) {
    const Controls before{2, 2, 300, 3400, 60, 1, 1, 1, 0};  // 4401 taps, minimum phase
    Controls after = before;
    after.gain = 0.25f;
    for (const Case c : {Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Ladspa, 2, false}}) {
        std::unique_ptr<Host> host = MakeHost(c, before);
        ASSERT_NE(host, nullptr);
        const auto C = static_cast<std::size_t>(c.channels);
        constexpr std::size_t Frames = 48000;
        const std::vector<float> input = Noise(Frames * C, 21u);
        std::vector<Step> steps(Frames / 64, Step{64, std::nullopt});
        constexpr std::size_t At = 8192;
        steps[At / 64].change = after;
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        // No settle: the design of 4401 taps takes longer than the fade.
        const std::vector<float> out =
            Drive(*host, c.channels, input, steps, std::chrono::milliseconds(0), runs, allocations,
                  locks);
        EXPECT_EQ(allocations + locks, 0) << Name(c);
        const std::vector<float> old = EngineOutput(before, c.channels, input);
        const std::vector<float> now = EngineOutput(after, c.channels, input);
        float scale = 0.0f, worst = 0.0f;
        for (float y : old) scale = std::max(scale, std::fabs(y));
        // From the end of the gain's fade: a quarter of the old output, then
        // the new set's, the same within rounding.
        for (std::size_t i = (At + FadeFrames) * C; i < (At + 4800) * C; ++i)
            worst = std::max(worst, std::fabs(out[i] - 0.25f * old[i]));
        EXPECT_LT(worst, 1e-5f * scale) << Name(c) << ": the gain did not follow within the fade";
        for (std::size_t i = (Frames - 8000) * C; i < Frames * C; ++i)
            ASSERT_EQ(std::memcmp(&out[i], &now[i], sizeof(float)), 0)
                << Name(c) << ", frame " << i / C;
    }
}

// The fast method's takeover: the design is primed and brought up to date
// off the audio thread; the audio thread feeds it only the frames since.
// The result is bit for bit a partitioned filter of the same taps primed
// with the history at the frame the change was asked for and run from there.
TEST(FastMethod, TakeoverIsBitExact) {
    const Controls set{0, 4, 1000, 0, 20, 1, 0, 1, 1};  // 24001 taps
    for (const Case c : {Case{Kind::Lv2ThreadWorker, 2, false}, Case{Kind::Lv2NoWorker, 1, false},
                         Case{Kind::Ladspa, 2, false}}) {
        std::unique_ptr<Host> host = MakeHost(c);
        ASSERT_NE(host, nullptr);
        const auto C = static_cast<std::size_t>(c.channels);
        constexpr std::size_t Frames = 96000;
        const std::vector<float> input = Noise(Frames * C, 31u);
        std::vector<Step> steps(Frames / 64, Step{64, std::nullopt});
        constexpr std::size_t At = 30016;
        steps[At / 64].change = set;
        std::vector<RunRecord> runs;
        long allocations = 0, locks = 0;
        const std::vector<float> out =
            Drive(*host, c.channels, input, steps, SettleFor(*host), runs, allocations, locks);
        EXPECT_EQ(allocations + locks, 0) << Name(c);
        Controls exact = set;
        exact.method = 0;
        std::optional<Reference> r = EngineReference(exact, c.channels);
        const int n = quenzel_filter_tap_count(r->filter.get());
        QuenzelFilter* f = quenzel_filter_new_partitioned(quenzel_filter_taps(r->filter.get()), n,
                                                          c.channels, 64, nullptr);
        ASSERT_NE(f, nullptr);
        quenzel_filter_keep_caller_denormal_mode(f, 1);
        const std::size_t history = static_cast<std::size_t>(n) - 1;
        quenzel_filter_prime(f, input.data() + (At - history) * C, history);
        std::vector<float> want(input.size(), 0.0f);
        quenzel_filter_process(f, input.data() + At * C, want.data() + At * C, Frames - At);
        quenzel_filter_free(f);
        for (std::size_t i = (At + 4800) * C; i < Frames * C; ++i)
            ASSERT_EQ(std::memcmp(&out[i], &want[i], sizeof(float)), 0)
                << Name(c) << ", frame " << i / C;
        EXPECT_EQ(runs.back().latency, static_cast<float>(r->latency));
    }
}

}  // namespace
