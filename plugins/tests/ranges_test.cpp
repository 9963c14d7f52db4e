// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The plugins' ranges and presets at every rate a studio runs at: the
// bundle's presets, read by lilv, instantiated at 44.1 to 192 kHz in mono and
// stereo, each valid from the first block with the host rule's latency and
// the engine's output; kernels beyond the host rule's 65536 samples accepted
// (by the partitioned method where they are too long for the direct form);
// and the corners of the ranges accepted at every rate.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/kernel_design.h"
#include "common/port_table.h"
#include "common/set_filter.h"
#include "quenzel_engine.h"

namespace quenzel::plugin {
namespace {

constexpr float Rates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};

FilterParameters Set(float fs, int32_t type, int32_t window, float fc1, float fc2, float df,
                     int32_t channels) {
    FilterParameters p{};
    p.Fs = fs;
    p.FilterType = type;
    p.WindowType = window;
    p.Fc1 = fc1;
    p.Fc2 = fc2;
    p.dF = df;
    p.Gain = 1.0f;
    p.Channels = channels;
    return p;
}

// The plugins' count is the library's wherever the library gives one.
TEST(HostRuleTapCount, IsTheLibrarysCount) {
    int compared = 0;
    for (const float fs : {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (int32_t w = 0; w < QUENZEL_WINDOW_COUNT; ++w)
            for (float df = 20.0f; df < fs / 2; df *= 1.37f) {
                const FilterParameters p = Set(fs, 0, w, fs / 8, 0.0f, df, 1);
                int32_t taps = 0;
                if (quenzel_judge(&p, &taps) != QUENZEL_OK) continue;
                ASSERT_EQ(HostRuleTapCount(p), taps) << fs << " Hz, window " << w << ", df " << df;
                ++compared;
            }
    EXPECT_GT(compared, 500);
}

// Unconnected ports read as their defaults, and those make the library's
// load-time set (the band's upper corner aside, which a lowpass never reads).
TEST(PortDefaults, AreTheLibrarysLoadTimeSet) {
    const float* const unconnected[ControlCount] = {};
    const FilterParameters got = ToParameters(ReadControls(unconnected), 1, QUENZEL_DEFAULT_FS);
    FilterParameters want{};
    quenzel_default_parameters(&want);
    EXPECT_EQ(got.Channels, want.Channels);
    EXPECT_EQ(got.FilterType, want.FilterType);
    EXPECT_EQ(got.WindowType, want.WindowType);
    EXPECT_EQ(got.Fs, want.Fs);
    EXPECT_EQ(got.Fc1, want.Fc1);
    EXPECT_EQ(got.Gain, want.Gain);
    EXPECT_EQ(got.dF, want.dF);
    EXPECT_GT(got.Fc2, got.Fc1);
    EXPECT_EQ(quenzel_judge(&got, nullptr), QUENZEL_OK);
}

std::vector<float> Noise(std::size_t n) {
    std::vector<float> v(n);
    uint32_t s = 12345u;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

// Beyond the host rule: the same design (the mono host rule's taps, bit for
// bit), by the host rule's tap count.
TEST(ResolveSet, AcceptsStereoKernelsBeyondTheHostRule) {
    const FilterParameters stereo = Set(192000.0f, 3, 2, 40.0f, 60.0f, 20.0f, 2);
    QuenzelStatus status = QUENZEL_OK;
    EXPECT_EQ(quenzel_filter_create(&stereo, &status), nullptr);
    EXPECT_EQ(status, QUENZEL_TOO_LONG);
    FilterParameters mono = stereo;
    mono.Channels = 1;
    QuenzelFilter* rule = quenzel_filter_create(&mono, nullptr);
    ASSERT_NE(rule, nullptr);
    QuenzelDesignRequest request{};
    request.parameters = stereo;
    QuenzelDesign design{};
    ASSERT_EQ(ResolveSet(request, design), QUENZEL_OK);
    const int32_t n = quenzel_filter_tap_count(rule);
    ASSERT_EQ(design.tap_count, n);
    std::vector<float> taps(static_cast<std::size_t>(n));
    ASSERT_EQ(quenzel_design_into(&request, taps.data(), n, &design, nullptr), QUENZEL_OK);
    EXPECT_EQ(std::memcmp(taps.data(), quenzel_filter_taps(rule),
                          static_cast<std::size_t>(n) * sizeof(float)),
              0);
    quenzel_filter_free(rule);
    // Refusals other than the length stand.
    for (const FilterParameters& p : {Set(192000.0f, 3, 2, 60.0f, 40.0f, 20.0f, 2),
                                      Set(192000.0f, 0, 2, 60.0f, 0.0f, 19.0f, 2)}) {
        QuenzelDesignRequest refused{};
        refused.parameters = p;
        EXPECT_NE(ResolveSet(refused, design), QUENZEL_OK) << p.Fc1 << " " << p.dF;
    }
}

// The ends of every frequency range, with the longest window, at every rate
// and channel count: accepted, and within the plugins' kernel length.
TEST(Ranges, TheirEndsAreAcceptedAtEveryRate) {
    const ControlPort& fc = PortOfSlot(2);
    const ControlPort& df = PortOfSlot(4);
    for (const float fs : Rates)
        for (const int32_t channels : {1, 2})
            for (int32_t w = 0; w < QUENZEL_WINDOW_COUNT; ++w)
                for (const auto& [type, fc1, fc2] :
                     {std::tuple{1, fc.minimum, 0.0f}, std::tuple{0, fc.maximum, 0.0f},
                      std::tuple{2, fc.minimum, fc.maximum}}) {
                    const FilterControls c{static_cast<float>(type),
                                           static_cast<float>(w),
                                           fc1,
                                           fc2,
                                           df.minimum,
                                           1.0f,
                                           0.0f,
                                           1.0f,
                                           0.0f};
                    KernelDesign* d = DesignKernel(c, channels, fs, 0, 1024);
                    ASSERT_NE(d, nullptr);
                    EXPECT_FALSE(d->refused) << fs << " Hz, " << channels << " channels, window "
                                             << w << ", type " << type;
                    FreeKernel(d);
                }
}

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

struct Preset {
    std::string label;
    std::map<std::string, float> values;
};

std::vector<Preset> PresetsOf(LilvWorld* world, const LilvPlugin* plugin) {
    std::vector<std::string> uris;
    LV2_URID_Map map{&uris, MapUri};
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    std::vector<Preset> found;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* node = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world, node);
        LilvState* state = lilv_state_new_from_world(world, &map, node);
        if (state == nullptr) continue;
        Preset p{lilv_state_get_label(state), {}};
        lilv_state_emit_port_values(state, SetPortValue, &p.values);
        lilv_state_free(state);
        found.push_back(p);
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
    return found;
}

// Each preset in the plugin itself (lilv, no worker: activate designs it),
// at each rate: valid from the first block, the host rule's latency, and the
// engine's output for the host rule's design (bit for bit by the exact
// method, to the fast method's accuracy beyond the direct form's reach).
TEST(Presets, ValidAtEveryRateInMonoAndStereo) {
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    std::printf("| preset | channels | rate | taps | latency (ms) | method |\n");
    int cases = 0;
    for (const int32_t channels : {1, 2}) {
        LilvNode* uri =
            lilv_new_uri(world, channels == 1 ? "urn:quenzel:lv2:mono" : "urn:quenzel:lv2:stereo");
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        ASSERT_NE(plugin, nullptr);
        const std::vector<Preset> presets = PresetsOf(world, plugin);
        EXPECT_EQ(presets.size(), 4u);
        for (const Preset& preset : presets)
            for (const float fs : Rates) {
                float ports[ControlPortCount];
                for (uint32_t k = 0; k < ControlPortCount; ++k) {
                    ports[k] = ControlPorts[k].defaultValue;
                    const auto v = preset.values.find(ControlPorts[k].symbol);
                    if (v != preset.values.end()) {
                        ports[k] = v->second;
                        EXPECT_GE(v->second, ControlPorts[k].minimum) << preset.label;
                        EXPECT_LE(v->second, ControlPorts[k].maximum) << preset.label;
                    }
                }
                LilvInstance* instance = lilv_plugin_instantiate(plugin, fs, nullptr);
                ASSERT_NE(instance, nullptr);
                constexpr std::size_t Frames = 4096;
                const auto C = static_cast<std::size_t>(channels);
                const std::vector<float> input = Noise(Frames * C);
                std::vector<std::vector<float>> in(C, std::vector<float>(Frames)),
                    out(C, std::vector<float>(Frames));
                for (std::size_t f = 0; f < Frames; ++f)
                    for (std::size_t c = 0; c < C; ++c) in[c][f] = input[f * C + c];
                for (std::size_t c = 0; c < C; ++c) {
                    lilv_instance_connect_port(instance, static_cast<uint32_t>(c), in[c].data());
                    lilv_instance_connect_port(instance, static_cast<uint32_t>(C + c),
                                               out[c].data());
                }
                for (uint32_t k = 0; k < ControlPortCount; ++k)
                    lilv_instance_connect_port(instance, static_cast<uint32_t>(2 * C + k),
                                               &ports[k]);
                lilv_instance_activate(instance);
                lilv_instance_run(instance, Frames);
                const float valid = ports[PositionOf(Role::Valid)];
                const float latency = ports[PositionOf(Role::Latency)];
                lilv_instance_deactivate(instance);
                lilv_instance_free(instance);

                const FilterParameters p =
                    Set(fs, static_cast<int32_t>(ports[0]), static_cast<int32_t>(ports[1]),
                        ports[2], ports[3], ports[4], 1);
                const int32_t taps = HostRuleTapCount(p);
                const bool fast = int64_t{taps} * channels > ExactMethodSamples;
                std::printf("| %s | %d | %g | %d | %.1f | %s |\n", preset.label.c_str(), channels,
                            static_cast<double>(fs), taps,
                            static_cast<double>(latency) * 1000.0 / static_cast<double>(fs),
                            fast ? "fast (by itself)" : "exact");
                EXPECT_EQ(valid, 1.0f) << preset.label << " at " << fs << " Hz, " << channels;
                EXPECT_EQ(latency, static_cast<float>((taps - 1) / 2)) << preset.label;

                FilterParameters set = p;
                set.Channels = channels;
                set.Gain = ports[5];
                QuenzelFilter* reference =
                    quenzel_filter_create_designed(&set, taps, QUENZEL_KAISER_BETA, nullptr);
                ASSERT_NE(reference, nullptr);
                std::vector<float> want(Frames * C);
                quenzel_filter_process(reference, input.data(), want.data(), Frames);
                quenzel_filter_free(reference);
                float peak = 0.0f, worst = 0.0f;
                for (std::size_t f = 0; f < Frames; ++f)
                    for (std::size_t c = 0; c < C; ++c) {
                        peak = std::max(peak, std::fabs(want[f * C + c]));
                        worst = std::max(worst, std::fabs(out[c][f] - want[f * C + c]));
                        if (!fast) {
                            ASSERT_EQ(out[c][f], want[f * C + c])
                                << preset.label << " at " << fs << " Hz, frame " << f;
                        }
                    }
                // The fast method's bound, against the output's full scale
                // (the exact path's own rounding is of that order).
                EXPECT_LE(worst, 4e-6f * std::max(peak, 1.0f)) << preset.label << " at " << fs;
                ++cases;
            }
        lilv_node_free(uri);
    }
    EXPECT_EQ(cases, 48);
    lilv_world_free(world);
}

}  // namespace
}  // namespace quenzel::plugin
