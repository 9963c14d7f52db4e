// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel_engine.dll's exports as the Windows host programs find them: by
// name, as addresses the programs call at the stack phase they choose.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

struct EngineExports {
    const void* create;
    const void* createWithTaps;
    const void* createDesigned;
    const void* createPartitioned;
    const void* destroy;
    const void* process;
    const void* reset;
    const void* prime;
    const void* tapCount;
    const void* taps;
    const void* channels;
    const void* latency;
    const void* setThreads;
    const void* threads;
    const void* defaultParameters;
    const void* version;
};

// Fills `e` from the module: nullptr when every export is there, else the
// name of the first one missing.
inline const char* ResolveEngineExports(HMODULE m, EngineExports& e) {
    const struct {
        const void** slot;
        const char* name;
    } table[] = {
        {&e.create, "quenzel_filter_new"},
        {&e.createWithTaps, "quenzel_filter_new_with_taps"},
        {&e.createDesigned, "quenzel_filter_new_designed"},
        {&e.createPartitioned, "quenzel_filter_new_partitioned"},
        {&e.destroy, "quenzel_filter_free"},
        {&e.process, "quenzel_filter_process"},
        {&e.reset, "quenzel_filter_reset"},
        {&e.prime, "quenzel_filter_prime"},
        {&e.tapCount, "quenzel_filter_tap_count"},
        {&e.taps, "quenzel_filter_taps"},
        {&e.channels, "quenzel_filter_channels"},
        {&e.latency, "quenzel_filter_latency"},
        {&e.setThreads, "quenzel_filter_set_threads"},
        {&e.threads, "quenzel_filter_threads"},
        {&e.defaultParameters, "quenzel_default_parameters"},
        {&e.version, "quenzel_version"},
    };
    const char* missing = nullptr;
    for (const auto& entry : table) {
        *entry.slot = reinterpret_cast<const void*>(GetProcAddress(m, entry.name));
        if (*entry.slot == nullptr && missing == nullptr) missing = entry.name;
    }
    return missing;
}

}  // namespace host
