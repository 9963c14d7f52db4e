// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A small CLAP host of our own (no CLAP host is packaged for Debian), on the
// CLAP 1.1 headers alone: it loads quenzel.clap as a host does, runs it and
// holds it to the engine's output. Three hosts in one: one that offers
// clap.latency and ignores restart requests, one that honours them, and one
// that offers no extension at all. Built for Linux and for Windows (wine).
//   clap_host_test [gtest flags] PATH-TO-quenzel.clap
#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_reference.h"
#include "offline_change.h"
#include "plugin_module.h"
#include "quenzel_engine.h"

namespace {

// Drives the plugin module through CLAP's C interface and compares what it plays with the engine's
// own output for the same noise. The Clap fixture loads the module and its entry for each test; a
// Host then creates one plugin, and Events carries parameter changes to it, through Flush before
// activation or through Run within a block. Run hands over one block at a time and does any
// restart between blocks. Loaded has to be asserted before the other Host calls, which use the
// extension pointers unchecked. The module's path is stored here by main before the tests run.
std::string ModulePath;

// The ids of the controls (the LV2 symbols' FilterControls order).
enum Id : clap_id { Type, Window, Fc1, Fc2, Df, Gain, Phase, Bypass, Method };

using host_reference::Engine;
using host_reference::FadeFrames;
using host_reference::Noise;
using host_reference::Rate;
using host_reference::Set;

// Parameter events of one block, in time order.
class Events {
public:
    // Events are kept in the order added, not sorted, so callers add them by rising time as CLAP
    // requires. The zeroed cookie makes the plugin find the parameter by its id.
    void Add(uint32_t time, clap_id id, double value) {
        clap_event_param_value_t e{};
        e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.param_id = id;
        // In CLAP -1 matches any note, port, channel and key, so the value applies to the whole
        // plugin.
        e.note_id = -1;
        e.port_index = -1;
        e.channel = -1;
        e.key = -1;
        e.value = value;
        events_.push_back(e);
    }
    void AddSet(uint32_t time, const Set& s) {
        Add(time, Type, s.type);
        Add(time, Window, s.window);
        Add(time, Fc1, s.fc1);
        Add(time, Fc2, s.fc2);
        Add(time, Df, s.df);
        Add(time, Gain, s.gain);
    }
    void Clear() { events_.clear(); }
    // The list points back to this object and its events, so the pointer is good only while the
    // object stays in place, and pointers from Get only until the next Add or Clear.
    const clap_input_events_t* List() {
        list_ = {this, Size, Get};
        return &list_;
    }

private:
    static uint32_t Size(const clap_input_events_t* l) {
        return static_cast<uint32_t>(static_cast<Events*>(l->ctx)->events_.size());
    }
    static const clap_event_header_t* Get(const clap_input_events_t* l, uint32_t i) {
        return &static_cast<Events*>(l->ctx)->events_[i].header;
    }
    std::vector<clap_event_param_value_t> events_;
    clap_input_events_t list_{};
};

bool PushNothing(const clap_output_events_t*, const clap_event_header_t*) {
    return true;
}
const clap_output_events_t NoOutput = {nullptr, PushNothing};

// One host with one plugin instance.
class Host {
public:
    enum class Kind { Latency, HonoursRestart, NoExtensions };

    // Follows CLAP's order: create, init, then the extensions. The plugin is given a pointer to
    // host_, and host_ one to this object, so a Host must not be moved or copied.
    Host(const clap_plugin_entry_t* entry, const char* id, Kind kind) : kind_(kind) {
        host_ = {CLAP_VERSION_INIT, this,           "quenzel-test-host", "Quenzel",      "", "1",
                 GetExtension,      RequestRestart, RequestProcess,      RequestCallback};
        const auto* factory =
            static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        plugin_ = factory->create_plugin(factory, &host_, id);
        // After a failed init the extension pointers stay null, which Loaded reports, and the
        // destructor still destroys the plugin.
        if (plugin_ == nullptr || !plugin_->init(plugin_)) return;
        params_ = static_cast<const clap_plugin_params_t*>(
            plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
        latency_ = static_cast<const clap_plugin_latency_t*>(
            plugin_->get_extension(plugin_, CLAP_EXT_LATENCY));
        state_ = static_cast<const clap_plugin_state_t*>(
            plugin_->get_extension(plugin_, CLAP_EXT_STATE));
        render_ = static_cast<const Render*>(plugin_->get_extension(plugin_, "clap.render"));
        channels_ = std::strstr(id, "stereo") != nullptr ? 2 : 1;
    }
    ~Host() {
        if (plugin_ == nullptr) return;
        if (active_) plugin_->deactivate(plugin_);
        plugin_->destroy(plugin_);
    }
    bool Loaded() const { return plugin_ != nullptr && params_ && latency_ && state_ && render_; }

    // Values outside a block, as a host sends them before activation.
    void Flush(Events& e) { params_->flush(plugin_, e.List(), &NoOutput); }
    void Offline(bool offline) { ASSERT_TRUE(render_->set(plugin_, offline ? 1 : 0)); }
    void Activate() {
        // Blocks of 1 to 4096 frames are promised, so Run must stay within that. An ASSERT in a
        // helper ends the helper alone; the calling test goes on with the failure recorded.
        ASSERT_TRUE(plugin_->activate(plugin_, Rate, 1, 4096));
        active_ = true;
        ASSERT_TRUE(plugin_->start_processing(plugin_));
        latencyAtActivation = latency_->get(plugin_);
    }
    void Deactivate() {
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
        active_ = false;
    }

    // Runs `frames` interleaved frames of `in` from `at`, with `events`;
    // a host that honours restarts restarts between blocks when asked.
    void Run(const std::vector<float>& in, std::vector<float>& out, std::size_t at, uint32_t frames,
             Events& events) {
        const auto C = static_cast<std::size_t>(channels_);
        // CLAP takes one buffer per channel, so the block is split and joined again: in stereo,
        // frame 5 of the right channel is sample (at + 5) * 2 + 1.
        std::vector<std::vector<float>> bi(C, std::vector<float>(frames)),
            bo(C, std::vector<float>(frames));
        float* pi[2] = {};
        float* po[2] = {};
        for (std::size_t c = 0; c < C; ++c) {
            for (uint32_t f = 0; f < frames; ++f) bi[c][f] = in[(at + f) * C + c];
            pi[c] = bi[c].data();
            po[c] = bo[c].data();
        }
        // The null is the 64-bit pointer: samples are 32-bit. The last 0 marks no channel as
        // constant.
        clap_audio_buffer_t input{pi, nullptr, static_cast<uint32_t>(C), 0, 0};
        clap_audio_buffer_t output{po, nullptr, static_cast<uint32_t>(C), 0, 0};
        clap_process_t p{};
        p.steady_time = static_cast<int64_t>(at);
        p.frames_count = frames;
        p.audio_inputs = &input;
        p.audio_outputs = &output;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = events.List();
        p.out_events = &NoOutput;
        ASSERT_EQ(plugin_->process(plugin_, &p), CLAP_PROCESS_CONTINUE);
        for (std::size_t c = 0; c < C; ++c)
            for (uint32_t f = 0; f < frames; ++f) out[(at + f) * C + c] = bo[c][f];
        // The block's output is already copied, so the next call gives the new stream its first
        // frame.
        if (kind_ == Kind::HonoursRestart && restartPending) {
            // Cleared before the restart, so that a request made while activating again is kept
            // for the next block.
            restartPending = false;
            Deactivate();
            Activate();
            ++restarts;
        }
    }

    double Value(clap_id id) {
        double v = -1.0;
        EXPECT_TRUE(params_->get_value(plugin_, id, &v));
        return v;
    }
    uint32_t Latency() { return latency_->get(plugin_); }
    std::string Save() {
        std::string bytes;
        clap_ostream_t s{&bytes, [](const clap_ostream_t* o, const void* b, uint64_t n) -> int64_t {
                             static_cast<std::string*>(o->ctx)->append(static_cast<const char*>(b),
                                                                       n);
                             return static_cast<int64_t>(n);
                         }};
        EXPECT_TRUE(state_->save(plugin_, &s));
        return bytes;
    }
    bool Load(const std::string& bytes) {
        struct Reader {
            const std::string* bytes;
            std::size_t at;
        } r{&bytes, 0};
        // A few bytes a call, as a host streaming from a file may hand them.
        clap_istream_t s{
            &r, [](const clap_istream_t* i, void* b, uint64_t n) -> int64_t {
                auto* rd = static_cast<Reader*>(i->ctx);
                // Ten bytes asked for and available come as 7, then 3; at the end the 0 returned
                // means end of file to CLAP. The plugin has to loop until it has the whole state.
                const std::size_t k = std::min<std::size_t>({n, 7, rd->bytes->size() - rd->at});
                std::memcpy(b, rd->bytes->data() + rd->at, k);
                rd->at += k;
                return static_cast<int64_t>(k);
            }};
        return state_->load(plugin_, &s);
    }

    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    int requestedRestarts = 0;
    int restarts = 0;
    bool restartPending = false;
    uint32_t latencyAtActivation = 0;

private:
    // The table of function pointers behind clap.render, written out here; the two entries' order
    // and types must match the extension's, since the plugin's pointer is cast to it.
    struct Render {
        bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t*);
        bool(CLAP_ABI* set)(const clap_plugin_t*, int32_t);
    };
    static const void* GetExtension(const clap_host_t* h, const char* id) {
        // Static, because the plugin may keep the pointer. A change reported through it does
        // nothing: the tests ask for the latency themselves.
        static const clap_host_latency_t latency = {[](const clap_host_t*) {}};
        auto* self = static_cast<Host*>(h->host_data);
        if (self->kind_ != Kind::NoExtensions && std::strcmp(id, CLAP_EXT_LATENCY) == 0)
            return &latency;
        return nullptr;
    }
    // Only notes the request: CLAP does not let a host deactivate a plugin inside its process
    // call, so Run acts on it afterwards.
    static void RequestRestart(const clap_host_t* h) {
        auto* self = static_cast<Host*>(h->host_data);
        ++self->requestedRestarts;
        self->restartPending = true;
    }
    static void RequestProcess(const clap_host_t*) {}
    // No callback follows, so nothing the plugin leaves for on_main_thread is done under this
    // host.
    static void RequestCallback(const clap_host_t*) {}

    Kind kind_;
    clap_host_t host_{};
    const clap_plugin_latency_t* latency_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const Render* render_ = nullptr;
    int channels_ = 1;
    bool active_ = false;
};

class Clap : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = quenzel::test::PluginModule::Open(ModulePath.c_str());
        ASSERT_TRUE(module_) << "cannot load " << ModulePath;
        entry_ = static_cast<const clap_plugin_entry_t*>(module_->Symbol("clap_entry"));
        ASSERT_NE(entry_, nullptr);
        // The entry has to be initialised before a Host asks it for the factory.
        ASSERT_TRUE(entry_->init(ModulePath.c_str()));
    }
    void TearDown() override {
        // The tests' Hosts are locals of the test bodies, so their plugins are destroyed by now,
        // as CLAP requires before deinit.
        if (entry_ != nullptr) entry_->deinit();
    }
    std::unique_ptr<quenzel::test::PluginModule> module_;
    const clap_plugin_entry_t* entry_ = nullptr;
};

// The values a new plugin starts with, as ParametersAreTheLv2Controls checks, so a test may
// activate without flushing them. Its latency is 24 frames.
const Set Defaults{0, 3, 3000.0f, 6000.0f, 2000.0f, 1.0f};
const Set Bandpass{2, 4, 500.0f, 4000.0f, 150.0f, 0.8f};  // 3201 taps: latency 1600
// fc2 is 0 here, below the minimum of 20 of its parameter, and the output is still held to the
// engine's for the same set.
const Set Highpass{1, 0, 800.0f, 0.0f, 400.0f, 1.5f};

// Bit for bit the engine's output (the exact method) from the first block,
// the set flushed before activation, in blocks of odd lengths.
TEST_F(Clap, FlushedSetIsTheEnginesOutputFromTheFirstFrame) {
    for (const char* id : {"quenzel.fir.mono", "quenzel.fir.stereo"})
        for (const Set& s : {Defaults, Bandpass, Highpass}) {
            Host host(entry_, id, Host::Kind::Latency);
            ASSERT_TRUE(host.Loaded()) << id;
            const int C = std::strstr(id, "stereo") != nullptr ? 2 : 1;
            Events e;
            e.AddSet(0, s);
            host.Flush(e);
            // Emptied, or the first block would send the whole set again.
            e.Clear();
            EXPECT_EQ(host.Value(Fc1), static_cast<double>(s.fc1));
            host.Activate();
            const std::vector<float> in = Noise(9000 * static_cast<std::size_t>(C), 7u);
            std::vector<float> out(in.size());
            for (std::size_t at = 0; at < 9000;) {
                // 9000 frames are 27 blocks of 333 and a last one of 9.
                const auto n = static_cast<uint32_t>(std::min<std::size_t>(9000 - at, 333));
                host.Run(in, out, at, n, e);
                at += n;
            }
            int32_t latency = 0;
            const std::vector<float> want = Engine(s, C, in, &latency);
            EXPECT_EQ(host.latencyAtActivation, static_cast<uint32_t>(latency)) << id;
            EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size() * sizeof(float)), 0)
                << id << ", fc1 " << s.fc1;
            EXPECT_EQ(host.requestedRestarts, 0) << "nothing changed: no restart";
        }
}

// Offline, a change at frame F: the old set's output to F, the crossfade
// from F on, the two in step, to the bit, then the new set's; the same in
// every run.
TEST_F(Clap, OfflineChangeTakesEffectAtItsFrameInEveryRun) {
    constexpr uint32_t F = 44100, Block = 1000, Frames = 60000;
    const std::vector<float> in = Noise(2 * Frames, 11u);
    std::vector<float> first;
    for (int run = 0; run < 3; ++run) {
        Host host(entry_, "quenzel.fir.stereo", Host::Kind::Latency);
        ASSERT_TRUE(host.Loaded());
        host.Offline(true);
        host.Activate();
        std::vector<float> out(in.size());
        Events e;
        for (uint32_t at = 0; at < Frames; at += Block) {
            // True for one block alone: the one from 44000, where the event's time within the
            // block is 100.
            if (at <= F && F < at + Block) e.AddSet(F - at, Highpass);
            host.Run(in, out, at, Block, e);
            e.Clear();
        }
        // Each set filters the whole input by itself; the helper gets the two outputs with their
        // latencies and gains, the frame of the change and the length of the fade.
        int32_t beforeLatency = 0, afterLatency = 0;
        const std::vector<float> before = Engine(Defaults, 2, in, &beforeLatency);
        const std::vector<float> after = Engine(Highpass, 2, in, &afterLatency);
        const std::vector<float> want = quenzel::test::OutputAroundAChange(
            {before, beforeLatency, Defaults.gain}, {after, afterLatency, Highpass.gain}, 2, F,
            FadeFrames, Block);
        for (std::size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], want[k]) << "run " << run << ", frame " << k / 2;
        if (run == 0) first = out;
        EXPECT_EQ(first, out) << "run " << run;
    }
}

// A change of latency: one restart request (none before it), and a host
// that honours it reads the new latency and hears the new set's output,
// bit for bit, from the restart on.
TEST_F(Clap, LatencyChangeAsksForOneRestart) {
    for (const auto kind : {Host::Kind::Latency, Host::Kind::HonoursRestart}) {
        Host host(entry_, "quenzel.fir.mono", kind);
        ASSERT_TRUE(host.Loaded());
        host.Activate();
        EXPECT_EQ(host.latencyAtActivation, 24u);
        // Room for 2000 blocks of waiting and 20 after.
        const std::vector<float> in = Noise(2100 * 256, 5u);
        // At most 8 + 1 + 2000 + 20 = 2029 blocks are run, within the 2100 prepared.
        std::vector<float> out(in.size());
        Events e;
        std::size_t at = 0;
        for (; at < 8 * 256; at += 256) host.Run(in, out, at, 256, e);
        EXPECT_EQ(host.requestedRestarts, 0);
        e.AddSet(0, Bandpass);
        host.Run(in, out, at, 256, e);
        e.Clear();
        at += 256;
        // Real time: the design comes in from the plugin's thread.
        for (int wait = 0; wait < 2000 && host.requestedRestarts == 0; ++wait) {
            // Time for the design to finish before the next block; the 2000 rounds bound the wait,
            // so a request that does not come fails the test below instead of hanging it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            host.Run(in, out, at, 256, e);
            at += 256;
        }
        ASSERT_EQ(host.requestedRestarts, 1);
        // `at` is already past the block in which the request came, and Run restarts after that
        // block, so this is the new stream's first frame.
        const std::size_t restartAt = at;
        // 20 blocks are 5120 frames, well beyond the latency of 1600, so real signal is compared
        // and not just the silence before it.
        for (int k = 0; k < 20; ++k, at += 256) host.Run(in, out, at, 256, e);
        EXPECT_EQ(host.requestedRestarts, 1) << "one request per change";
        EXPECT_EQ(host.Latency(), 1600u);
        if (kind == Host::Kind::HonoursRestart) {
            EXPECT_EQ(host.restarts, 1);
            EXPECT_EQ(host.latencyAtActivation, 1600u);
            // A new stream from the restart on: the engine's output of it.
            const std::vector<float> rest(in.begin() + static_cast<std::ptrdiff_t>(restartAt),
                                          in.begin() + static_cast<std::ptrdiff_t>(at));
            // The engine gets the input from the restart on alone, because the restart must not
            // carry past samples over.
            const std::vector<float> want = Engine(Bandpass, 1, rest);
            EXPECT_EQ(std::memcmp(out.data() + restartAt, want.data(), want.size() * sizeof(float)),
                      0);
        }
    }
}

// A host with no extensions: no crash, no restart request, the latency still
// told when asked, and the output the engine's.
TEST_F(Clap, HostWithoutExtensions) {
    Host host(entry_, "quenzel.fir.stereo", Host::Kind::NoExtensions);
    ASSERT_TRUE(host.Loaded());
    Events e;
    e.AddSet(0, Bandpass);
    host.Flush(e);
    e.Clear();
    host.Activate();
    const std::vector<float> in = Noise(2 * 4096, 9u);
    std::vector<float> out(in.size());
    for (std::size_t at = 0; at < 4096; at += 512) host.Run(in, out, at, 512, e);
    EXPECT_EQ(out, Engine(Bandpass, 2, in));
    e.AddSet(0, Defaults);
    // The same 512 frames are played again and again: from here on the latency matters, not the
    // sound.
    host.Run(in, out, 0, 512, e);
    e.Clear();
    for (int k = 0; k < 200 && host.Latency() != 24u; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host.Run(in, out, 0, 512, e);
    }
    EXPECT_EQ(host.Latency(), 24u);
    // The latency went from 1600 to 24, yet a host without clap.latency must not be asked to
    // restart.
    EXPECT_EQ(host.requestedRestarts, 0);
}

// State: saved by one instance, loaded by another, the same output bit for
// bit; text that is not a saved state is refused and changes nothing.
TEST_F(Clap, StateRestoresTheSet) {
    const std::vector<float> in = Noise(2 * 4096, 13u);
    Host a(entry_, "quenzel.fir.stereo", Host::Kind::Latency);
    ASSERT_TRUE(a.Loaded());
    Events e;
    e.AddSet(0, Bandpass);
    // Phase 1 is the minimum-phase design, whose shorter latency is checked at the end.
    e.Add(0, Phase, 1.0);
    a.Flush(e);
    e.Clear();
    const std::string saved = a.Save();
    a.Activate();
    std::vector<float> outA(in.size()), outB(in.size());
    for (std::size_t at = 0; at < 4096; at += 512) a.Run(in, outA, at, 512, e);

    Host b(entry_, "quenzel.fir.stereo", Host::Kind::Latency);
    ASSERT_TRUE(b.Loaded());
    // A state cut off after ten bytes is refused, as is one whose value is not a number.
    EXPECT_FALSE(b.Load(saved.substr(0, 10)));
    EXPECT_FALSE(b.Load("quenzel-controls 1\nfc1 nonsense\n"));
    // Still the default: neither refused text has changed this control.
    EXPECT_EQ(b.Value(Fc1), 3000.0);
    ASSERT_TRUE(b.Load(saved));
    EXPECT_EQ(b.Value(Fc1), 500.0);
    EXPECT_EQ(b.Value(Phase), 1.0);
    b.Activate();
    // `e` is empty, so the set that b plays comes from the loaded state.
    for (std::size_t at = 0; at < 4096; at += 512) b.Run(in, outB, at, 512, e);
    EXPECT_EQ(outA, outB);
    EXPECT_EQ(a.Latency(), b.Latency());
    EXPECT_LT(b.Latency(), 1600u) << "minimum phase";
}

// Bypass: the input delayed by the set's latency, so that the host's delay
// compensation holds; listed as the host's bypass.
TEST_F(Clap, BypassKeepsTheLatency) {
    Host host(entry_, "quenzel.fir.mono", Host::Kind::Latency);
    ASSERT_TRUE(host.Loaded());
    clap_param_info_t info{};
    // Index 7 is the id Bypass, as parameters are listed in id order.
    ASSERT_TRUE(host.params_->get_info(host.plugin_, 7, &info));
    EXPECT_EQ(info.id, static_cast<clap_id>(Bypass));
    EXPECT_NE(info.flags & CLAP_PARAM_IS_BYPASS, 0u);
    EXPECT_EQ(info.default_value, 0.0);
    Events e;
    e.AddSet(0, Bandpass);
    e.Add(0, Bypass, 1.0);
    host.Flush(e);
    e.Clear();
    host.Activate();
    EXPECT_EQ(host.latencyAtActivation, 1600u);
    const std::vector<float> in = Noise(4096, 3u);
    std::vector<float> out(in.size());
    for (std::size_t at = 0; at < 4096; at += 256) host.Run(in, out, at, 256, e);
    // Frame 1600 is the first to carry input, in[0], and it comes unscaled: the set's gain of 0.8
    // is not applied.
    for (std::size_t f = 0; f < 4096; ++f)
        ASSERT_EQ(out[f], f < 1600 ? 0.0f : in[f - 1600]) << "frame " << f;
}

// The parameters are the LV2 plugin's controls: names, ranges, defaults.
TEST_F(Clap, ParametersAreTheLv2Controls) {
    Host host(entry_, "quenzel.fir.mono", Host::Kind::Latency);
    ASSERT_TRUE(host.Loaded());
    ASSERT_EQ(host.params_->count(host.plugin_), 9u);
    struct Want {
        const char* name;
        double minimum, maximum, defaultValue;
    };
    const Want want[] = {{"Type", 0, 3, 0},
                         {"Window", 0, 4, 3},
                         {"Corner frequency 1", 20, 20000, 3000},
                         {"Corner frequency 2", 20, 20000, 6000},
                         {"Transition width", 20, 20000, 2000},
                         {"Gain", 0, 4, 1},
                         {"Phase", 0, 1, 0},
                         {"Bypass", 0, 1, 0},
                         {"Method", 0, 1, 0}};
    for (uint32_t k = 0; k < 9; ++k) {
        clap_param_info_t info{};
        ASSERT_TRUE(host.params_->get_info(host.plugin_, k, &info));
        EXPECT_EQ(info.id, k);
        EXPECT_STREQ(info.name, want[k].name);
        EXPECT_EQ(info.min_value, want[k].minimum) << want[k].name;
        EXPECT_EQ(info.max_value, want[k].maximum) << want[k].name;
        EXPECT_EQ(info.default_value, want[k].defaultValue) << want[k].name;
    }
    char text[64];
    // Codes and names convert both ways: window 4 gives its name, and a type's name gives back 3.
    ASSERT_TRUE(host.params_->value_to_text(host.plugin_, Window, 4.0, text, sizeof text));
    EXPECT_STREQ(text, "kaiser");
    double v = 0.0;
    ASSERT_TRUE(host.params_->text_to_value(host.plugin_, Type, "bandstop", &v));
    EXPECT_EQ(v, 3.0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv, so only the program's name and the
    // module's path may be left.
    if (argc != 2) {
        std::fprintf(stderr, "usage: clap_host_test [gtest flags] PATH-TO-quenzel.clap\n");
        return 2;
    }
    ModulePath = argv[1];
    return RUN_ALL_TESTS();
}
