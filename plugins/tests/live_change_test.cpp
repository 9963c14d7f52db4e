// Parameter changes in mid-stream, through the plugins' C interfaces as
// hosts call them: LV2 through lilv, with a worker on a thread of its own
// (as jalv runs it live), with one run inline (as jalv does when it is not
// threaded) and without one (as lv2apply runs it), and LADSPA through
// dlopen. For every plan of blocks and changes:
//   - the output equals, sample for sample, the old set's output on the
//     whole stream up to a block boundary and the new set's output on the
//     whole stream from there on: no gap, the new kernel starting from the
//     real input history however long it is;
//   - without a worker the change takes over at the block whose run first
//     sees it, with a worker at the next one;
//   - the latency (and, in LV2, valid) output is right after every run,
//     one of 0 frames included; a rejected set passes audio unchanged;
//   - no run allocates or takes a lock (the test counts both).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ladspa.h>
#include <lilv/lilv.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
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

struct Controls {
    float type, window, fc1, fc2, df, gain;
};

const Controls Defaults{0, 3, 3000, 0, 2000, 1};
const Controls LongBandpass{2, 4, 500, 4000, 150, 1};  // 3201 taps: longer than any block
const Controls ShortHighpass{1, 1, 5000, 0, 1000, 2};  // 149 taps
const Controls Blackman{0, 2, 2000, 0, 400, 0.5f};     // 661 taps
const Controls Rejected{0, 3, 30000, 0, 2000, 1};      // fc1 above Nyquist

FilterParameters ToParameters(const Controls& c, int channels) {
    return FilterParameters{channels,
                            static_cast<int32_t>(c.type),
                            static_cast<int32_t>(c.window),
                            static_cast<float>(Rate),
                            c.fc1,
                            c.fc2,
                            c.gain,
                            c.df};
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

    void Set(const Controls& c) { controls_ = {c.type, c.window, c.fc1, c.fc2, c.df, c.gain}; }
    float* In(int c) { return in_[c].data(); }
    float* Out(int c) { return inPlace_ ? in_[c].data() : out_[c].data(); }
    float latency = -1.0f;
    float valid = -1.0f;

protected:
    int channels_;
    bool inPlace_;
    std::array<float, 6> controls_{0, 3, 3000, 0, 2000, 1};

private:
    std::array<std::vector<float>, 2> in_, out_;
};

// LV2 through lilv, from the bundle LV2_PATH finds.
class Lv2Host : public Host {
public:
    enum class Worker { None, Inline, Thread };

    Lv2Host(int channels, bool inPlace, Worker worker) : Host(channels, inPlace), mode_(worker) {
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
        const char* symbols[] = {"type", "window", "fc1", "fc2", "df", "gain"};
        for (int k = 0; k < 6; ++k) Connect(symbols[k], &controls_[static_cast<std::size_t>(k)]);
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

    // One cycle as jalv runs it: run, then the worker's answers, in the
    // audio thread. Work scheduled in the run is waited for, so that its
    // answer comes at the end of this very cycle, as an idle worker's does.
    void Run(uint32_t frames) override {
        lilv_instance_run(instance_, frames);
        if (mailbox_.load(std::memory_order_acquire) != Idle) {
            while (mailbox_.load(std::memory_order_acquire) != Answered) std::this_thread::yield();
            mailbox_.store(Idle, std::memory_order_relaxed);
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
        if (size > self->request_.size() || self->mailbox_.load() != Idle)
            return LV2_WORKER_ERR_NO_SPACE;
        std::memcpy(self->request_.data(), data, size);
        self->requestSize_ = size;
        self->mailbox_.store(Requested, std::memory_order_release);
        return LV2_WORKER_SUCCESS;
    }
    void WorkerThread() {
        while (!stop_) {
            if (mailbox_.load(std::memory_order_acquire) != Requested) {
                std::this_thread::yield();
                continue;
            }
            worker_->work(lilv_instance_get_handle(instance_), &Lv2Host::Respond, this,
                          requestSize_, request_.data());
            mailbox_.store(Answered, std::memory_order_release);
        }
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
    std::array<unsigned char, 64> request_{};
    uint32_t requestSize_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// LADSPA through dlopen, ports by index in the documented order.
class LadspaHost : public Host {
public:
    LadspaHost(int channels, bool inPlace) : Host(channels, inPlace) {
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
        descriptor_->activate(handle_);
    }
    ~LadspaHost() override {
        if (handle_ != nullptr) descriptor_->cleanup(handle_);
        if (library_ != nullptr) dlclose(library_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    bool ReportsValid() const override { return false; }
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

// A block of the plan: the controls the host sets before it (if any), then
// a run of `frames` frames.
struct Step {
    uint32_t frames;
    std::optional<Controls> change;
};

const Step Plan[] = {
    {256, std::nullopt},  {1, std::nullopt},        {700, LongBandpass}, {2500, std::nullopt},
    {128, std::nullopt},  {0, ShortHighpass},  // a change seen first by a run of 0 frames
    {0, std::nullopt},    {1024, std::nullopt},     {333, Rejected},     {400, std::nullopt},
    {77, Blackman},       {MaxBlock, std::nullopt}, {5, Defaults},       {1500, std::nullopt},
    {2048, std::nullopt},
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

// The engine's output for the whole stream; a set it rejects passes the
// input unchanged.
std::vector<float> EngineOutput(const Controls& set, int channels,
                                const std::vector<float>& input) {
    const FilterParameters p = ToParameters(set, channels);
    QuenzelFilter* filter = quenzel_filter_new(&p, nullptr);
    if (filter == nullptr) return input;
    std::vector<float> out(input.size());
    quenzel_filter_process(filter, input.data(), out.data(),
                           input.size() / static_cast<std::size_t>(channels));
    quenzel_filter_free(filter);
    return out;
}

// The set's latency, or nothing when the engine rejects it.
std::optional<int> EngineLatency(const Controls& set, int channels) {
    const FilterParameters p = ToParameters(set, channels);
    QuenzelFilter* filter = quenzel_filter_new(&p, nullptr);
    if (filter == nullptr) return std::nullopt;
    const int latency = quenzel_filter_latency(filter);
    quenzel_filter_free(filter);
    return latency;
}

class LiveChange : public ::testing::TestWithParam<Case> {};

TEST_P(LiveChange, NewKernelFromABlockBoundaryWithoutAGap) {
    const Case c = GetParam();
    const auto C = static_cast<std::size_t>(c.channels);
    std::unique_ptr<Host> host;
    if (c.kind == Kind::Ladspa) {
        auto h = std::make_unique<LadspaHost>(c.channels, c.inPlace);
        ASSERT_TRUE(h->Loaded()) << QUENZEL_LADSPA_LIBRARY << ": " << dlerror();
        if (quenzel::testing::RealtimeCountersSeeAllocations()) {
            EXPECT_GT(h->instantiationAllocations, 0)
                << "the counters do not see the plugin's allocations";
        }
        host = std::move(h);
    } else {
        const Lv2Host::Worker w = c.kind == Kind::Lv2ThreadWorker   ? Lv2Host::Worker::Thread
                                  : c.kind == Kind::Lv2InlineWorker ? Lv2Host::Worker::Inline
                                                                    : Lv2Host::Worker::None;
        auto h = std::make_unique<Lv2Host>(c.channels, c.inPlace, w);
        ASSERT_TRUE(h->Loaded()) << "lilv cannot load the bundle from LV2_PATH";
        host = std::move(h);
    }
    const bool worker = c.kind == Kind::Lv2ThreadWorker || c.kind == Kind::Lv2InlineWorker;

    std::size_t total = 0;
    for (const Step& s : Plan) total += s.frames;
    const std::vector<float> input = Noise(total * C, 99u + static_cast<uint32_t>(C));
    std::vector<float> output(total * C, 0.0f);

    // Which set is in force from which frame on, as the plan predicts it.
    std::vector<Controls> sets = {Defaults};
    std::vector<std::size_t> starts = {0};
    std::vector<int> latencies;       // after each run
    std::optional<Controls> waiting;  // seen by a run, taken over at the next (worker)
    std::size_t frame = 0;
    long allocations = 0, locks = 0;
    for (const Step& s : Plan) {
        if (waiting) {
            sets.push_back(*waiting);
            starts.push_back(frame);
            waiting.reset();
        }
        if (s.change) {
            host->Set(*s.change);
            if (worker) {
                waiting = s.change;
            } else {
                sets.push_back(*s.change);
                starts.push_back(frame);
            }
        }
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < s.frames; ++f)
                host->In(static_cast<int>(ch))[f] = input[(frame + f) * C + ch];
        ArmRealtimeCounters();
        host->Run(s.frames);
        const auto counts = DisarmRealtimeCounters();
        allocations += counts.allocations;
        locks += counts.locks;
        for (std::size_t ch = 0; ch < C; ++ch)
            for (std::size_t f = 0; f < s.frames; ++f)
                output[(frame + f) * C + ch] = host->Out(static_cast<int>(ch))[f];
        frame += s.frames;

        const std::optional<int> latency = EngineLatency(sets.back(), c.channels);
        EXPECT_EQ(host->latency, static_cast<float>(latency.value_or(0)))
            << "after the run ending at frame " << frame;
        if (host->ReportsValid()) {
            EXPECT_EQ(host->valid, latency ? 1.0f : 0.0f)
                << "after the run ending at frame " << frame;
        }
    }
    EXPECT_EQ(allocations, 0) << "run allocated";
    EXPECT_EQ(locks, 0) << "run took a lock";
    starts.push_back(total);

    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::vector<float> expected = EngineOutput(sets[k], c.channels, input);
        for (std::size_t i = starts[k] * C; i < starts[k + 1] * C; ++i) {
            ASSERT_EQ(std::memcmp(&output[i], &expected[i], sizeof(float)), 0)
                << "set " << k << ", frame " << i / C << ", channel " << i % C << ": " << output[i]
                << " against " << expected[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LiveChange,
    ::testing::Values(Case{Kind::Lv2ThreadWorker, 1, false}, Case{Kind::Lv2ThreadWorker, 2, true},
                      Case{Kind::Lv2InlineWorker, 1, false}, Case{Kind::Lv2InlineWorker, 2, false},
                      Case{Kind::Lv2InlineWorker, 2, true}, Case{Kind::Lv2NoWorker, 1, false},
                      Case{Kind::Lv2NoWorker, 1, true}, Case{Kind::Lv2NoWorker, 2, false},
                      Case{Kind::Ladspa, 1, false}, Case{Kind::Ladspa, 1, true},
                      Case{Kind::Ladspa, 2, false}, Case{Kind::Ladspa, 2, true}),
    [](const ::testing::TestParamInfo<Case>& i) { return Name(i.param); });

}  // namespace
