// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Eight threads, each streaming through filters of its own at the same time
// as the others: every output must be the reference loop's. Run under
// ThreadSanitizer too (the tsan preset), which sees any shared state.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;

struct Job {
    FilterParameters parameters;
    std::vector<float> stream;
    std::vector<float> expected;
    std::vector<float> output;
    bool created = false;
};

// Each thread makes its own filter, streams in random block sizes (in place
// on odd jobs, into a separate buffer on even ones), and frees it.
void RunJob(Job& job, uint32_t seed) {
    QuenzelFilter* f = quenzel_filter_new(&job.parameters, nullptr);
    job.created = f != nullptr;
    if (f == nullptr) return;
    std::mt19937 rng(seed);
    const auto C = static_cast<std::size_t>(job.parameters.Channels);
    const std::size_t frames = job.stream.size() / C;
    job.output = job.stream;
    const bool inPlace = seed % 2 == 1;
    for (std::size_t at = 0; at < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - at, rng() % 4000);
        const float* in = job.stream.data() + at * C;
        float* out = job.output.data() + at * C;
        if (inPlace) {
            quenzel_filter_process(f, out, out, n);
        } else {
            quenzel_filter_process(f, in, out, n);
        }
        at += n;
    }
    quenzel_filter_free(f);
}

TEST(EngineThreads, EightThreadsEachWithItsOwnFilters) {
    const FilterParameters sets[] = {
        Parameters(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 500.0f),
        Parameters(2, Bandpass, Hamming, 48000.0f, 300.0f, 3400.0f, 1.0f, 400.0f),
        Parameters(6, Highpass, Blackman, 96000.0f, 1000.0f, 0.0f, 1.0f, 2000.0f),
        Parameters(3, Bandstop, Hann, 44100.0f, 4000.0f, 8000.0f, 0.5f, 1000.0f),
    };
    constexpr int Threads = 8;
    constexpr int JobsPerThread = 2;
    std::vector<Job> jobs(Threads * JobsPerThread);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        job.parameters = sets[i % 4];
        job.stream = testing::MixedSignal(static_cast<std::size_t>(job.parameters.Channels) * 30000,
                                          static_cast<uint32_t>(i + 1));
        QuenzelFilter* f = quenzel_filter_new(&job.parameters, nullptr);
        ASSERT_NE(f, nullptr);
        const std::vector<float> taps(quenzel_filter_taps(f),
                                      quenzel_filter_taps(f) + quenzel_filter_tap_count(f));
        quenzel_filter_free(f);
        job.expected = testing::FilterInOnePass(taps, job.parameters.Channels, job.stream);
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&jobs, t] {
            for (int j = 0; j < JobsPerThread; ++j)
                RunJob(jobs[static_cast<std::size_t>(t * JobsPerThread + j)],
                       static_cast<uint32_t>(t * 31 + j));
        });
    }
    for (std::thread& t : threads) t.join();

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        ASSERT_TRUE(jobs[i].created) << "job " << i;
        EXPECT_TRUE(testing::SameBits(jobs[i].output, jobs[i].expected)) << "job " << i;
    }
}

}  // namespace
}  // namespace quenzel
