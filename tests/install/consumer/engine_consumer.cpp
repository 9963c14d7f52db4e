// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The installed engine from C++: filters owned by unique_ptr, one per thread.
#include <quenzel_engine.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Free {
    void operator()(QuenzelFilter* f) const noexcept { quenzel_filter_free(f); }
};
using Filter = std::unique_ptr<QuenzelFilter, Free>;

static_assert(noexcept(quenzel_filter_process(nullptr, nullptr, nullptr, 0)),
              "the interface is noexcept for C++");

// The default lowpass sums to 1: a constant input settles to itself.
bool SettlesToDc(float level) {
    const FilterParameters p{1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f};
    Filter f(quenzel_filter_new(&p, nullptr));
    if (!f || quenzel_filter_tap_count(f.get()) != 45) return false;
    std::vector<float> block(1000, level);
    quenzel_filter_process(f.get(), block.data(), block.data(), block.size());
    const float last = block.back();
    return last > level * 0.9999f && last < level * 1.0001f;
}

}  // namespace

int main() {
    bool ok[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ok, t] { ok[t] = SettlesToDc(0.25f * float(t + 1)); });
    for (std::thread& t : threads) t.join();
    for (const bool o : ok) {
        if (!o) {
            std::fputs("engine consumer (C++): the default lowpass did not settle to DC\n", stderr);
            return 1;
        }
    }
    std::printf("engine consumer (C++): ok, version %s\n", quenzel_version());
    return 0;
}
