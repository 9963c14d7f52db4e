// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A small VST3 host of our own on the travesty C-ABI headers, for what
// Ardour cannot show: Windows (the same host runs under wine), and each
// call a host may make, checked against the engine's output. It loads the
// module as a host does (GetPluginFactory), sets values through the edit
// controller and in process, honours restartComponent(kLatencyChanged) by
// reading the latency again, and moves the state through a stream.
//   vst3_host_test [gtest flags] PATH-TO-THE-MODULE
#include <gtest/gtest.h>
#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_reference.h"
#include "offline_change.h"
#include "plugin_module.h"
#include "quenzel_engine.h"
#include "vst3/vst3_results.h"

namespace {

namespace vst3 = quenzel::vst3;

// Drives a plugin module through its C interfaces and compares the samples it returns with a
// reference made by the engine for the same input. The fixture opens the module and gets its
// factory, a Host makes one instance from it, and Run passes blocks of interleaved frames through
// that instance. Changes, Stream and the Host's handler are the objects the plugin calls back
// into. The handler only records a restart request, and Run acts on it once the block is done.
// This path is set by main before the tests run, since each SetUp reads it.
std::string ModulePath;

// The parameter ids (the LV2 symbols' order).
enum Id : v3_param_id { Type, Window, Fc1, Fc2, Df, Gain, Phase, Bypass, Method };

using host_reference::Engine;
using host_reference::FadeFrames;
using host_reference::Noise;
using host_reference::Rate;
using host_reference::Set;

// Host objects: a pointer to a table, the table's functions taking the
// address of that pointer, as every VST3 interface is. The host owns them;
// references are counted for the plugin's sake only.
template <class Table>
struct HostObject {
    const Table* table;
    // The counts are fixed and Unref never gives 0, so a plugin that releases its reference
    // destroys nothing. The C++ object that holds the table pointer decides the lifetime.
    static uint32_t Ref(void*) { return 2; }
    static uint32_t Unref(void*) { return 1; }
    // The out pointer is cleared before the refusal, so a caller that looks only at the pointer
    // finds null.
    static v3_result Query(void*, const v3_tuid, void** obj) {
        *obj = nullptr;
        return vst3::NoInterface;
    }
};

// The parameter changes of one block: one queue per parameter.
class Changes {
public:
    // Points keep the order of the calls and nothing sorts them, so the offsets of one parameter
    // must be added in rising order. Two calls for Fc1 and one for Gain give two queues, the first
    // with two points.
    void Add(int32_t offset, v3_param_id id, double normalised) {
        for (Queue& q : queues_)
            if (q.id == id) {
                q.points.push_back({offset, normalised});
                return;
            }
        // Growing the vector may move the queues, so a queue pointer handed to the plugin holds
        // only until the next Add of a new parameter or the next Clear.
        queues_.push_back(Queue{&QueueTable, id, {{offset, normalised}}});
    }
    void Clear() { queues_.clear(); }
    // The self pointer is filled in again at each call, so it names this object even if the
    // Changes was copied before. The result is valid while this object lives.
    v3_param_changes** Object() {
        self_.table = &ChangesTable;
        self_.owner = this;
        return reinterpret_cast<v3_param_changes**>(&self_);
    }

private:
    struct Point {
        int32_t offset;
        double value;
    };
    // The base interface's functions come first and the interface's own follow, which is the order
    // a VST3 caller expects in the table.
    struct QueueVtable {
        v3_funknown unknown;
        v3_param_value_queue queue;
    };
    struct Queue {
        // Must stay the first member: the address of a Queue is handed out as the interface
        // pointer, and the plugin reads the table from its first word.
        const QueueVtable* table;
        v3_param_id id;
        std::vector<Point> points;
    };
    struct ChangesVtable {
        v3_funknown unknown;
        v3_param_changes changes;
    };
    struct Self {
        const ChangesVtable* table;
        Changes* owner;
    };
    static const QueueVtable QueueTable;
    static const ChangesVtable ChangesTable;

    std::vector<Queue> queues_;
    Self self_{};
};

// The functions are matched by position: the count, the queue at an index, and adding a queue. The
// last returns null, as this list is input only.
const Changes::ChangesVtable Changes::ChangesTable = {
    {HostObject<ChangesVtable>::Query, HostObject<ChangesVtable>::Ref,
     HostObject<ChangesVtable>::Unref},
    {[](void* s) -> int32_t {
         return static_cast<int32_t>(static_cast<Self*>(s)->owner->queues_.size());
     },
     [](void* s, int32_t k) -> v3_param_value_queue** {
         auto& queues = static_cast<Self*>(s)->owner->queues_;
         // An index outside the list gives null, so an empty Changes is a valid object with a
         // count of 0.
         if (k < 0 || static_cast<std::size_t>(k) >= queues.size()) return nullptr;
         return reinterpret_cast<v3_param_value_queue**>(&queues[static_cast<std::size_t>(k)]);
     },
     [](void*, v3_param_id*, int32_t*) -> v3_param_value_queue** { return nullptr; }}};

// By position: the parameter's id, the number of points, one point, and adding a point, which is
// refused. The void pointer is the Queue itself, so no owner is needed as it is for Changes.
const Changes::QueueVtable Changes::QueueTable = {
    {HostObject<QueueVtable>::Query, HostObject<QueueVtable>::Ref, HostObject<QueueVtable>::Unref},
    {[](void* s) -> v3_param_id { return static_cast<Queue*>(s)->id; },
     [](void* s) -> int32_t { return static_cast<int32_t>(static_cast<Queue*>(s)->points.size()); },
     [](void* s, int32_t k, int32_t* offset, double* value) -> v3_result {
         const Queue* q = static_cast<Queue*>(s);
         // A bad index leaves offset and value untouched, so the caller must look at the result
         // first.
         if (k < 0 || static_cast<std::size_t>(k) >= q->points.size()) return vst3::InvalidArgument;
         *offset = q->points[static_cast<std::size_t>(k)].offset;
         *value = q->points[static_cast<std::size_t>(k)].value;
         return V3_OK;
     },
     [](void*, int32_t, double, int32_t*) -> v3_result { return vst3::NotImplemented; }}};

// A stream over a string, reading a few bytes a call as a host reading a
// file may.
class Stream {
public:
    std::string bytes;
    // The read position. Writes append to the end and leave it alone. Each read is capped by what
    // remains, so it never passes the size and the subtraction in the read cannot wrap.
    std::size_t at = 0;
    v3_bstream** Object() {
        self_ = {&Table, this};
        return reinterpret_cast<v3_bstream**>(&self_);
    }

private:
    struct Vtable {
        v3_funknown unknown;
        v3_bstream stream;
    };
    struct Self {
        const Vtable* table;
        Stream* owner;
    };
    static Stream* Of(void* s) { return static_cast<Self*>(s)->owner; }
    static const Vtable Table;
    Self self_{};
};

const Stream::Vtable Stream::Table = {
    {HostObject<Vtable>::Query, HostObject<Vtable>::Ref, HostObject<Vtable>::Unref},
    {[](void* s, void* buffer, int32_t n, int32_t* got) -> v3_result {
         Stream* st = Of(s);
         // At most 7 bytes a call, whatever was asked for. A state of 20 bytes read with a large
         // buffer arrives as 7, 7, 6 and then 0, still with V3_OK, so the plugin has to loop until
         // it gets 0 and cannot take a short read for the end.
         const std::size_t k =
             std::min<std::size_t>({static_cast<std::size_t>(n), 7, st->bytes.size() - st->at});
         std::memcpy(buffer, st->bytes.data() + st->at, k);
         st->at += k;
         if (got != nullptr) *got = static_cast<int32_t>(k);
         return V3_OK;
     },
     [](void* s, void* buffer, int32_t n, int32_t* wrote) -> v3_result {
         Of(s)->bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
         if (wrote != nullptr) *wrote = n;
         return V3_OK;
     },
     [](void*, int64_t, int32_t, int64_t*) -> v3_result { return vst3::NotImplemented; },
     [](void* s, int64_t* pos) -> v3_result {
         *pos = static_cast<int64_t>(Of(s)->at);
         return V3_OK;
     }}};

// One host with one plugin instance.
class Host {
public:
    // The handler is filled in before Open, which gives its address to the plugin. A Host must
    // therefore stay where it was built. The work is in Open because the ASSERT macros return from
    // a void function and cannot be used in a constructor.
    Host(v3_plugin_factory** factory, int channels) : channels_(channels) {
        handler_ = {&HandlerTable, this};
        Open(factory);
    }
    // The instance and its interfaces, as a host makes them.
    void Open(v3_plugin_factory** factory) {
        const int channels = channels_;
        v3_tuid id{};
        v3_class_info info{};
        // Class 0 is the mono plugin and class 1 the stereo one, hence channels - 1.
        ASSERT_EQ(v3_cpp_obj(factory)->get_class_info(factory, channels - 1, &info), V3_OK);
        std::memcpy(id, info.class_id, sizeof id);
        void* obj = nullptr;
        ASSERT_EQ(v3_cpp_obj(factory)->create_instance(factory, id, v3_component_iid, &obj), V3_OK);
        component_ = static_cast<v3_component**>(obj);
        ASSERT_EQ(v3_cpp_obj_initialize(component_, nullptr), V3_OK);
        ASSERT_EQ(v3_cpp_obj_query_interface(component_, v3_audio_processor_iid, &processor_),
                  V3_OK);
        // A single component: the controller is the component's own.
        v3_tuid controllerClass{};
        // The call has to fail here. Success would mean a separate controller class, which this
        // host does not create.
        EXPECT_NE(v3_cpp_obj(component_)->get_controller_class_id(component_, controllerClass),
                  V3_OK);
        ASSERT_EQ(v3_cpp_obj_query_interface(component_, v3_edit_controller_iid, &controller_),
                  V3_OK);
        auto** handler = reinterpret_cast<v3_component_handler**>(&handler_);
        ASSERT_EQ(v3_cpp_obj(controller_)->set_component_handler(controller_, handler), V3_OK);
        // One arrangement serves input and output, so both buses have the same channel count, and
        // Run relies on that when it sizes its buffers.
        v3_speaker_arrangement a = channels == 1 ? V3_SPEAKER_M : (V3_SPEAKER_L | V3_SPEAKER_R);
        ASSERT_EQ(v3_cpp_obj(processor_)->set_bus_arrangements(processor_, &a, 1, &a, 1), V3_OK);
        // Set last: a failed ASSERT above only leaves this function, and the test learns of it
        // through Loaded().
        loaded_ = true;
    }
    // Undoes Open in reverse, and each null check lets a Host whose Open stopped half way clean up
    // what it did get. The handler is taken away before the controller is released, so the plugin
    // keeps no pointer to this object, and the component is terminated before its last reference
    // goes.
    ~Host() {
        if (processor_ != nullptr) {
            if (active_) Deactivate();
            v3_cpp_obj_unref(processor_);
        }
        if (controller_ != nullptr) {
            v3_cpp_obj(controller_)->set_component_handler(controller_, nullptr);
            v3_cpp_obj_unref(controller_);
        }
        if (component_ != nullptr) {
            v3_cpp_obj_terminate(component_);
            v3_cpp_obj_unref(component_);
        }
    }
    bool Loaded() const { return loaded_; }

    // The plain value `v` as the host sends it, normalised by the plugin.
    double Normalised(v3_param_id id, double v) {
        return v3_cpp_obj(controller_)->plain_parameter_to_normalised(controller_, id, v);
    }
    // A value outside process, as a host's editor sets it.
    void SetOutside(v3_param_id id, double v) {
        ASSERT_EQ(
            v3_cpp_obj(controller_)->set_parameter_normalised(controller_, id, Normalised(id, v)),
            V3_OK);
    }
    // Sets the six values of a Set. Phase, Bypass and Method keep what they had, so a test that
    // needs them sets them by id.
    void SetOutside(const Set& s) {
        SetOutside(Type, s.type);
        SetOutside(Window, s.window);
        SetOutside(Fc1, s.fc1);
        SetOutside(Fc2, s.fc2);
        SetOutside(Df, s.df);
        SetOutside(Gain, s.gain);
    }
    // All six values carry the same offset, so the whole set changes at one frame and no mixture
    // of the old and new sets is asked for between.
    void AddSet(Changes& c, int32_t offset, const Set& s) {
        c.Add(offset, Type, Normalised(Type, s.type));
        c.Add(offset, Window, Normalised(Window, s.window));
        c.Add(offset, Fc1, Normalised(Fc1, s.fc1));
        c.Add(offset, Fc2, Normalised(Fc2, s.fc2));
        c.Add(offset, Df, Normalised(Df, s.df));
        c.Add(offset, Gain, Normalised(Gain, s.gain));
    }
    // Reads what the controller holds now and lets the plugin map it to plain units, so it also
    // shows whether a loaded state reached the controller.
    double Plain(v3_param_id id) {
        const double n = v3_cpp_obj(controller_)->get_parameter_normalised(controller_, id);
        return v3_cpp_obj(controller_)->normalised_parameter_to_plain(controller_, id, n);
    }

    // The order is the one VST3 asks for: setup while inactive, then active, then processing. The
    // setup promises blocks of at most 4096 frames, which calls of Run must respect. The latency
    // is read last, when the instance has been activated with its current values.
    void Activate(bool offline) {
        mode_ = offline ? V3_OFFLINE : V3_REALTIME;
        v3_process_setup setup{mode_, V3_SAMPLE_32, 4096, Rate};
        ASSERT_EQ(v3_cpp_obj(processor_)->setup_processing(processor_, &setup), V3_OK);
        ASSERT_EQ(v3_cpp_obj(component_)->set_active(component_, 1), V3_OK);
        ASSERT_EQ(v3_cpp_obj(processor_)->set_processing(processor_, 1), V3_OK);
        // Reached only if every step succeeded, so the destructor does not stop a processor that
        // never started.
        active_ = true;
        latency = Latency();
    }
    void Deactivate() {
        v3_cpp_obj(processor_)->set_processing(processor_, 0);
        v3_cpp_obj(component_)->set_active(component_, 0);
        active_ = false;
    }
    // Asks the plugin now, while the field `latency` keeps the answer from the last activation.
    uint32_t Latency() { return v3_cpp_obj(processor_)->get_latency_samples(processor_); }

    // Runs `frames` interleaved frames of `in` from `at`, with `changes`.
    // A latency change told by restartComponent is taken as hosts take it:
    // the processor is stopped and started again (a new stream) and the
    // latency read anew.
    void Run(const std::vector<float>& in, std::vector<float>& out, std::size_t at, uint32_t frames,
             Changes& changes) {
        const auto C = static_cast<std::size_t>(channels_);
        // VST3 wants one buffer per channel, so the interleaved frames are split before the call
        // and joined after it. With two channels, at = 100, f = 3 and c = 1 the sample is in[103 *
        // 2 + 1] = in[207].
        std::vector<std::vector<float>> bi(C, std::vector<float>(frames)),
            bo(C, std::vector<float>(frames));
        float* pi[2] = {};
        float* po[2] = {};
        for (std::size_t c = 0; c < C; ++c) {
            for (uint32_t f = 0; f < frames; ++f) bi[c][f] = in[(at + f) * C + c];
            pi[c] = bi[c].data();
            po[c] = bo[c].data();
        }
        v3_audio_bus_buffers input{};
        input.num_channels = channels_;
        input.channel_buffers_32 = pi;
        v3_audio_bus_buffers output{};
        output.num_channels = channels_;
        output.channel_buffers_32 = po;
        v3_process_data d{};
        d.process_mode = mode_;
        d.symbolic_sample_size = V3_SAMPLE_32;
        d.nframes = static_cast<int32_t>(frames);
        d.num_input_buses = 1;
        d.num_output_buses = 1;
        d.inputs = &input;
        d.outputs = &output;
        // Passed even when nothing changes: the plugin then sees a list with a count of 0, not a
        // null pointer.
        d.input_params = changes.Object();
        ASSERT_EQ(v3_cpp_obj(processor_)->process(processor_, &d), V3_OK);
        for (std::size_t c = 0; c < C; ++c)
            for (uint32_t f = 0; f < frames; ++f) out[(at + f) * C + c] = bo[c][f];
        // Done only after process has returned and its output is stored, so this block still
        // belongs to the old stream and the next one starts the new.
        if (honourRestarts && (restartFlags & V3_RESTART_LATENCY_CHANGED) != 0) {
            // Cleared before the restart, so a request made while restarting is kept for the next
            // Run.
            restartFlags = 0;
            Deactivate();
            Activate(mode_ == V3_OFFLINE);
            ++restarts;
        }
    }

    std::string Save() {
        Stream s;
        EXPECT_EQ(v3_cpp_obj(component_)->get_state(component_, s.Object()), V3_OK);
        return s.bytes;
    }
    // Returns the plugin's result unchecked, because some tests expect a refusal.
    v3_result Load(const std::string& bytes) {
        Stream s;
        s.bytes = bytes;
        return v3_cpp_obj(component_)->set_state(component_, s.Object());
    }

    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    bool honourRestarts = true;
    // Counts the plugin's calls, while `restarts` counts the restarts this host carried out. With
    // honourRestarts false the calls and flags still add up but no restart follows.
    int restartCalls = 0;
    int32_t restartFlags = 0;
    int restarts = 0;
    uint32_t latency = 0;  // read at the last activation

private:
    struct HandlerVtable {
        v3_funknown unknown;
        v3_component_handler handler;
    };
    struct Handler {
        const HandlerVtable* table;
        Host* host;
    };
    static Host* Of(void* s) { return static_cast<Handler*>(s)->host; }
    static const HandlerVtable HandlerTable;

    int channels_;
    Handler handler_{};
    int32_t mode_ = V3_REALTIME;
    bool active_ = false;
    bool loaded_ = false;
};

// By position: begin, perform and end of an edit, which are accepted and ignored, and then the
// restart request.
const Host::HandlerVtable Host::HandlerTable = {
    {HostObject<HandlerVtable>::Query, HostObject<HandlerVtable>::Ref,
     HostObject<HandlerVtable>::Unref},
    {[](void*, v3_param_id) -> v3_result { return V3_OK; },
     [](void*, v3_param_id, double) -> v3_result { return V3_OK; },
     [](void*, v3_param_id) -> v3_result { return V3_OK; },
     [](void* s, int32_t flags) -> v3_result {
         ++Of(s)->restartCalls;
         // Only noted here. Stopping the processor inside the callback would re-enter the plugin
         // in the middle of its own call.
         Of(s)->restartFlags |= flags;
         return V3_OK;
     }}};

class Vst3 : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so the module is opened and its factory
    // fetched anew every time.
    void SetUp() override {
        module_ = quenzel::test::PluginModule::Open(ModulePath.c_str());
        ASSERT_TRUE(module_) << "cannot load " << ModulePath;
#ifndef _WIN32
        // On Linux a VST3 module is entered through ModuleEntry before its factory is asked for.
        auto* entry = reinterpret_cast<bool (*)(void*)>(module_->Symbol("ModuleEntry"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry(nullptr));
#endif
        auto* get = reinterpret_cast<void* (*)()>(module_->Symbol("GetPluginFactory"));
        ASSERT_NE(get, nullptr);
        factory_ = static_cast<v3_plugin_factory**>(get());
        ASSERT_NE(factory_, nullptr);
    }
    // Runs even when SetUp failed, hence the checks. The order matters: a test's Hosts are locals
    // and are gone by now, then the factory is released, then ModuleExit runs, and the module is
    // unloaded last, when the fixture is destroyed.
    void TearDown() override {
        if (factory_ != nullptr) v3_cpp_obj_unref(factory_);
#ifndef _WIN32
        if (module_) {
            auto* exit = reinterpret_cast<bool (*)()>(module_->Symbol("ModuleExit"));
            if (exit != nullptr) exit();
        }
#endif
    }
    std::unique_ptr<quenzel::test::PluginModule> module_;
    v3_plugin_factory** factory_ = nullptr;
};

// The same values as the defaults in the parameter test, so a Host on which nothing was set should
// sound like this set.
const Set Defaults{0, 3, 3000.0f, 6000.0f, 2000.0f, 1.0f};
// Latency is half the taps less one: (3201 - 1) / 2 = 1600. Several tests below rely on that
// figure.
const Set Bandpass{2, 4, 500.0f, 4000.0f, 150.0f, 0.8f};  // 3201 taps: latency 1600
const Set Highpass{1, 0, 800.0f, 0.0f, 400.0f, 1.5f};

// Narrows each 16-bit unit to a char up to the closing zero, which is right only for ASCII text
// such as the names compared here.
std::string Text(const int16_t* s) {
    std::string t;
    for (; *s != 0; ++s) t += static_cast<char>(*s);
    return t;
}

// The classes, and the parameters: the LV2 controls' names, units, ranges
// and defaults, with Bypass as the host's bypass.
TEST_F(Vst3, ClassesAndParametersAreTheLv2Controls) {
    ASSERT_EQ(v3_cpp_obj(factory_)->num_classes(factory_), 2);
    const char* names[] = {"Quenzel FIR filter (mono)", "Quenzel FIR filter (stereo)"};
    for (int32_t k = 0; k < 2; ++k) {
        v3_class_info info{};
        ASSERT_EQ(v3_cpp_obj(factory_)->get_class_info(factory_, k, &info), V3_OK);
        EXPECT_STREQ(info.name, names[k]);
        EXPECT_STREQ(info.category, "Audio Module Class");
    }
    Host host(factory_, 1);
    ASSERT_TRUE(host.Loaded());
    v3_edit_controller** c = host.controller_;
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_count(c), 9);
    struct Want {
        const char* name;
        const char* units;
        double minimum, maximum, defaultValue;
        int32_t steps;
    };
    // The index is also the parameter id, so the rows must stay in the order of the Id enum.
    const Want want[] = {{"Type", "", 0, 3, 0, 3},
                         {"Window", "", 0, 4, 3, 4},
                         {"Corner frequency 1", "Hz", 20, 20000, 3000, 0},
                         {"Corner frequency 2", "Hz", 20, 20000, 6000, 0},
                         {"Transition width", "Hz", 20, 20000, 2000, 0},
                         {"Gain", "", 0, 4, 1, 0},
                         {"Phase", "", 0, 1, 0, 1},
                         {"Bypass", "", 0, 1, 0, 1},
                         {"Method", "", 0, 1, 0, 1}};
    for (int32_t k = 0; k < 9; ++k) {
        v3_param_info info{};
        ASSERT_EQ(v3_cpp_obj(c)->get_parameter_info(c, k, &info), V3_OK);
        const Want& w = want[k];
        EXPECT_EQ(info.param_id, static_cast<v3_param_id>(k));
        EXPECT_EQ(Text(info.title), w.name);
        EXPECT_EQ(Text(info.units), w.units) << w.name;
        EXPECT_EQ(info.step_count, w.steps) << w.name;
        EXPECT_EQ(v3_cpp_obj(c)->normalised_parameter_to_plain(c, info.param_id, 0.0), w.minimum)
            << w.name;
        EXPECT_EQ(v3_cpp_obj(c)->normalised_parameter_to_plain(c, info.param_id, 1.0), w.maximum)
            << w.name;
        EXPECT_EQ(v3_cpp_obj(c)->normalised_parameter_to_plain(c, info.param_id,
                                                               info.default_normalised_value),
                  w.defaultValue)
            << w.name;
        EXPECT_EQ(host.Plain(info.param_id), w.defaultValue) << w.name;
        // The bypass flag must be on Bypass and on no other parameter, as the comparison is made
        // for each k.
        EXPECT_EQ((info.flags & V3_PARAM_IS_BYPASS) != 0, k == Bypass) << w.name;
        EXPECT_NE(info.flags & V3_PARAM_CAN_AUTOMATE, 0) << w.name;
    }
    v3_str_128 text{};
    // Values cross this interface normalised: 1.0 is the top of Window's range, step 4, and below
    // "bandstop" comes back as 1.0, which is step 3 of Type.
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_string_for_value(c, Window, 1.0, text), V3_OK);
    EXPECT_EQ(Text(text), "kaiser");
    int16_t bandstop[] = {'b', 'a', 'n', 'd', 's', 't', 'o', 'p', 0};
    double n = -1.0;
    ASSERT_EQ(v3_cpp_obj(c)->get_parameter_value_for_string(c, Type, bandstop, &n), V3_OK);
    EXPECT_EQ(n, 1.0);
    // Every frequency set as a decimal comes back as that decimal, through
    // the normalised value a host keeps.
    for (double hz : {20.0, 50.0, 441.0, 3000.0, 12345.0, 20000.0})
        EXPECT_EQ(v3_cpp_obj(c)->normalised_parameter_to_plain(c, Fc1, host.Normalised(Fc1, hz)),
                  hz);
}

// Values set on the controller before activation: the engine's output bit
// for bit from the first frame, in blocks of odd lengths, and its latency.
TEST_F(Vst3, ValuesSetBeforeActivationAreTheEnginesOutputFromTheFirstFrame) {
    for (int C : {1, 2})
        for (const Set& s : {Defaults, Bandpass, Highpass}) {
            Host host(factory_, C);
            ASSERT_TRUE(host.Loaded());
            host.SetOutside(s);
            EXPECT_EQ(host.Plain(Fc1), static_cast<double>(s.fc1));
            host.Activate(false);
            const std::vector<float> in = Noise(9000 * static_cast<std::size_t>(C), 7u);
            std::vector<float> out(in.size());
            Changes none;
            for (std::size_t at = 0; at < 9000;) {
                // 9000 frames make 27 blocks of 333 and a last one of 9, so the block lengths are
                // odd and not all equal.
                const auto n = static_cast<uint32_t>(std::min<std::size_t>(9000 - at, 333));
                host.Run(in, out, at, n, none);
                at += n;
            }
            int32_t latency = 0;
            const std::vector<float> want = Engine(s, C, in, &latency);
            EXPECT_EQ(host.latency, static_cast<uint32_t>(latency)) << C << " channels";
            EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size() * sizeof(float)), 0)
                << C << " channels, fc1 " << s.fc1;
            EXPECT_EQ(host.restartCalls, 0) << "nothing changed: no restart";
        }
}

// Offline (the host's process mode), a change in process at frame F: the
// old set's output to F, the crossfade from F on, to the bit, then the new
// set's; the same in every run.
TEST_F(Vst3, OfflineChangeTakesEffectAtItsFrameInEveryRun) {
    // The change falls inside a block, not at its edge: the block from 44000 carries it at offset
    // 100.
    constexpr uint32_t F = 44100, Block = 1000, Frames = 60000;
    const std::vector<float> in = Noise(2 * Frames, 11u);
    int32_t beforeLatency = 0, afterLatency = 0;
    const std::vector<float> before = Engine(Defaults, 2, in, &beforeLatency);
    const std::vector<float> after = Engine(Highpass, 2, in, &afterLatency);
    std::vector<float> first;
    for (int run = 0; run < 3; ++run) {
        Host host(factory_, 2);
        ASSERT_TRUE(host.Loaded());
        // A restart would begin a new stream and cut off the crossfade this test compares.
        host.honourRestarts = false;
        host.Activate(true);
        std::vector<float> out(in.size());
        Changes changes;
        for (uint32_t at = 0; at < Frames; at += Block) {
            // True for one block only, so the change is sent once in each run.
            if (at <= F && F < at + Block)
                host.AddSet(changes, static_cast<int32_t>(F - at), Highpass);
            host.Run(in, out, at, Block, changes);
            changes.Clear();
        }
        const std::vector<float> want = quenzel::test::OutputAroundAChange(
            {before, beforeLatency, Defaults.gain}, {after, afterLatency, Highpass.gain}, 2, F,
            FadeFrames, Block);
        for (std::size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], want[k]) << "run " << run << ", frame " << k / 2;
        if (run == 0) first = out;
        EXPECT_EQ(first, out) << "run " << run;
    }
}

// A change of latency in real time: told once by restartComponent with
// kLatencyChanged; the host that restarts reads the new latency and hears
// the new set's output from the restart on, bit for bit.
TEST_F(Vst3, LatencyChangeIsToldOnce) {
    Host host(factory_, 1);
    ASSERT_TRUE(host.Loaded());
    host.Activate(false);
    EXPECT_EQ(host.latency, 24u);
    // Room for 2000 blocks of waiting and 20 after.
    const std::vector<float> in = Noise(2100 * 256, 5u);
    std::vector<float> out(in.size());
    Changes changes;
    std::size_t at = 0;
    for (; at < 8 * 256; at += 256) host.Run(in, out, at, 256, changes);
    EXPECT_EQ(host.restartCalls, 0);
    host.AddSet(changes, 0, Bandpass);
    host.Run(in, out, at, 256, changes);
    // Without this the same change would be sent again with every block that follows.
    changes.Clear();
    at += 256;
    // Real time: the design comes in from the plugin's thread.
    for (int wait = 0; wait < 2000 && host.restarts == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host.Run(in, out, at, 256, changes);
        at += 256;
    }
    ASSERT_EQ(host.restarts, 1);
    EXPECT_EQ(host.restartCalls, 1);
    EXPECT_EQ(host.latency, 1600u);
    // The restart came at the end of the last Run and `at` has already moved on, so this is the
    // first frame of the new stream.
    const std::size_t restartAt = at;
    for (int k = 0; k < 20; ++k, at += 256) host.Run(in, out, at, 256, changes);
    EXPECT_EQ(host.restartCalls, 1) << "one call per change";
    const std::vector<float> rest(in.begin() + static_cast<std::ptrdiff_t>(restartAt),
                                  in.begin() + static_cast<std::ptrdiff_t>(at));
    // The reference hears only the input after the restart, because the new stream starts without
    // the earlier frames in its history.
    const std::vector<float> want = Engine(Bandpass, 1, rest);
    EXPECT_EQ(std::memcmp(out.data() + restartAt, want.data(), want.size() * sizeof(float)), 0);
}

// State: saved by one instance, loaded by another, the same output bit for
// bit; a stream that is not a saved state is refused and changes nothing.
TEST_F(Vst3, StateRestoresTheSet) {
    const std::vector<float> in = Noise(2 * 4096, 13u);
    Host a(factory_, 2);
    ASSERT_TRUE(a.Loaded());
    a.SetOutside(Bandpass);
    a.SetOutside(Phase, 1.0);
    const std::string saved = a.Save();
    a.Activate(false);
    std::vector<float> outA(in.size()), outB(in.size());
    Changes none;
    for (std::size_t at = 0; at < 4096; at += 512) a.Run(in, outA, at, 512, none);

    Host b(factory_, 2);
    ASSERT_TRUE(b.Loaded());
    // Two refusals: a saved state cut to 10 bytes, and a text whose value is not a number. Fc1
    // must then still read its default of 3000.
    EXPECT_NE(b.Load(saved.substr(0, 10)), V3_OK);
    EXPECT_NE(b.Load("quenzel-controls 1\nfc1 nonsense\n"), V3_OK);
    EXPECT_EQ(b.Plain(Fc1), 3000.0);
    ASSERT_EQ(b.Load(saved), V3_OK);
    EXPECT_EQ(b.Plain(Fc1), 500.0);
    EXPECT_EQ(b.Plain(Phase), 1.0);
    b.Activate(false);
    for (std::size_t at = 0; at < 4096; at += 512) b.Run(in, outB, at, 512, none);
    EXPECT_EQ(outA, outB);
    EXPECT_EQ(a.Latency(), b.Latency());
    // The same set has a latency of 1600 when Phase is left at 0, so a smaller figure shows that
    // the restored Phase is in use and not merely stored.
    EXPECT_LT(b.Latency(), 1600u) << "minimum phase";
}

// Bypass: the input delayed by the set's latency, so that the host's delay
// compensation holds.
TEST_F(Vst3, BypassKeepsTheLatency) {
    Host host(factory_, 1);
    ASSERT_TRUE(host.Loaded());
    host.SetOutside(Bandpass);
    host.SetOutside(Bypass, 1.0);
    host.Activate(false);
    EXPECT_EQ(host.latency, 1600u);
    const std::vector<float> in = Noise(4096, 3u);
    std::vector<float> out(in.size());
    Changes none;
    for (std::size_t at = 0; at < 4096; at += 256) host.Run(in, out, at, 256, none);
    // Frame 1600 must be in[0] to the bit, and the frames before it silence. Bandpass has a gain
    // of 0.8, so the equality also shows that bypass leaves the gain out.
    for (std::size_t f = 0; f < 4096; ++f)
        ASSERT_EQ(out[f], f < 1600 ? 0.0f : in[f - 1600]) << "frame " << f;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv, so only the program's name and the
    // module's path may remain.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vst3_host_test [gtest flags] PATH-TO-THE-MODULE\n");
        return 2;
    }
    ModulePath = argv[1];
    return RUN_ALL_TESTS();
}
