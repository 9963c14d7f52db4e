// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A filter with threads of its own (quenzel_filter_set_threads) gives the
// bits of one thread, whatever the thread count and however the stream is
// cut. Run under ThreadSanitizer too (the tsan preset): the pool's hand-over
// and the pieces' reads and writes must be free of races.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"
#include "quenzel_engine.h"
#include "test_support.h"

#if defined(__linux__)
#  include <pthread.h>
#  include <sched.h>
#  include <unistd.h>
#endif

namespace quenzel {
namespace {

using testing::SameBits;

enum class Method { Direct, Fft };

struct PoolCase {
    const char* name;
    Method method;
    int32_t taps;
    int32_t channels;
    std::size_t frames;
};

QuenzelFilter* Make(const PoolCase& c, const std::vector<float>& h) {
    return c.method == Method::Direct
               ? quenzel_filter_new_with_taps(h.data(), c.taps, c.channels, nullptr)
               : quenzel_filter_new_fft(h.data(), c.taps, c.channels, nullptr);
}

// The stream through `filter` in blocks cut by `seed`: mostly long enough to
// be split across the threads, some too short for it, some empty; in place
// or into a separate buffer.
std::vector<float> Stream(QuenzelFilter* filter, const std::vector<float>& input, int32_t C,
                          uint32_t seed, bool inPlace) {
    std::mt19937 rng(seed);
    const auto channels = static_cast<std::size_t>(C);
    const std::size_t frames = input.size() / channels;
    std::vector<float> output = inPlace ? input : std::vector<float>(input.size(), -1.0f);
    for (std::size_t at = 0; at < frames;) {
        const std::size_t n =
            std::min<std::size_t>(frames - at, rng() % 3 == 0 ? rng() % 600 : rng() % 20000);
        const float* in = inPlace ? output.data() + at * channels : input.data() + at * channels;
        quenzel_filter_process(filter, in, output.data() + at * channels, n);
        at += n;
    }
    return output;
}

TEST(EngineThreadPool, EveryThreadCountGivesTheBitsOfOneThread) {
    std::vector<PoolCase> cases = {
        {"direct, 45 taps, stereo", Method::Direct, 45, 2, 40000},
        {"direct, 221 taps, 3 channels", Method::Direct, 221, 3, 20000},
    };
    const float one = 1.0f;
    if (QuenzelFilter* probe = quenzel_filter_new_fft(&one, 1, 1, nullptr)) {
        // Built with the FFT method.
        quenzel_filter_free(probe);
        cases.push_back({"FFT, 801 taps, stereo", Method::Fft, 801, 2, 40000});
    }
    uint32_t seed = 7;
    for (const PoolCase& c : cases) {
        const std::vector<float> h = testing::Uniform(static_cast<std::size_t>(c.taps), seed);
        const std::vector<float> input =
            testing::Uniform(c.frames * static_cast<std::size_t>(c.channels), seed + 1);
        for (const bool inPlace : {false, true}) {
            ++seed;
            // The FFT's segments follow the cuts, so both sides get the same.
            QuenzelFilter* single = Make(c, h);
            ASSERT_NE(single, nullptr) << c.name;
            const std::vector<float> expected = Stream(single, input, c.channels, seed, inPlace);
            quenzel_filter_free(single);
            for (const int32_t threads : {1, 2, 3, 7, 0}) {
                QuenzelFilter* f = Make(c, h);
                quenzel_filter_set_threads(f, threads);
                EXPECT_GE(quenzel_filter_threads(f), 1);
                if (threads > 1) {
                    EXPECT_LE(quenzel_filter_threads(f), threads);
                }
                const std::vector<float> output = Stream(f, input, c.channels, seed, inPlace);
                EXPECT_TRUE(SameBits(expected, output))
                    << c.name << ", " << threads << " threads, "
                    << (inPlace ? "in place" : "separate output") << ": "
                    << testing::FirstDifference(expected, output);
                quenzel_filter_free(f);
            }
        }
    }
}

// Changing the thread count between blocks carries the stream on, and a
// filter without threads again takes its old path.
TEST(EngineThreadPool, ThreadCountChangesMidStream) {
    const int32_t N = 101, C = 2;
    const std::vector<float> h = testing::Uniform(N, 3);
    const std::size_t frames = 60000;
    const std::vector<float> input = testing::Uniform(frames * C, 4);
    const std::vector<float> expected = testing::FilterInOnePass(h, C, input);

    QuenzelFilter* f = quenzel_filter_new_with_taps(h.data(), N, C, nullptr);
    std::vector<float> output(input.size());
    const int32_t counts[] = {4, 1, 0, 2, -3};
    const std::size_t step = frames / std::size(counts);
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        quenzel_filter_set_threads(f, counts[i]);
        if (counts[i] == 1 || counts[i] < 0) {
            EXPECT_EQ(quenzel_filter_threads(f), 1) << counts[i];
        }
        quenzel_filter_process(f, input.data() + i * step * C, output.data() + i * step * C, step);
    }
    EXPECT_TRUE(SameBits(expected, output)) << testing::FirstDifference(expected, output);
    quenzel_filter_free(f);
    quenzel_filter_set_threads(nullptr, 4);
    EXPECT_EQ(quenzel_filter_threads(nullptr), 0);
}

// The pool's hand-over: any number of parts, more or fewer than the
// threads, each run exactly once per Run, through many Runs in a row (the
// claim of one Run must never take a part of the next).
TEST(WorkerPool, EveryPartRunsExactlyOnce) {
    for (const auto placement : {WorkerPool::Placement::Free, WorkerPool::Placement::Pinned}) {
        WorkerPool* pool = WorkerPool::Create(4, placement);
        ASSERT_NE(pool, nullptr);
        struct Counts {
            std::atomic<int> runs[1000];
        } counts;
        const auto task = [](void* context, int32_t part) {
            static_cast<Counts*>(context)->runs[part].fetch_add(1, std::memory_order_relaxed);
        };
        for (int round = 0; round < 40; ++round) {
            for (const int32_t parts : {0, 1, 2, 3, 4, 5, 17, 64, 1000}) {
                for (auto& r : counts.runs) r.store(0, std::memory_order_relaxed);
                pool->Run(task, &counts, parts);
                for (int32_t p = 0; p < 1000; ++p) {
                    ASSERT_EQ(counts.runs[p].load(), p < parts ? 1 : 0)
                        << "part " << p << " of " << parts << ", round " << round;
                }
            }
        }
        WorkerPool::Destroy(pool);
    }
}

#if defined(__linux__)
// Pinned workers each run on one CPU of their own; the caller's thread is
// left as it was. Each part waits for the others to start, so that the
// three parts run on three threads at once.
TEST(WorkerPool, PinnedWorkersRunOnOneCpuEach) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    if (CPU_COUNT(&original) < 3) GTEST_SKIP() << "fewer than three CPUs allowed";
    WorkerPool* pool = WorkerPool::Create(3, WorkerPool::Placement::Pinned);
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->Threads(), 3);
    struct Seen {
        std::atomic<int> started{0};
        pthread_t caller;
        int cpusOfCaller = -1;
        std::vector<int> workerCpus = std::vector<int>(3, -1);  // the one CPU of each worker
    } seen;
    seen.caller = pthread_self();
    pool->Run(
        [](void* context, int32_t part) {
            Seen& s = *static_cast<Seen*>(context);
            s.started.fetch_add(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (s.started.load() < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            cpu_set_t mine;
            if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
            if (pthread_equal(pthread_self(), s.caller)) {
                s.cpusOfCaller = CPU_COUNT(&mine);
            } else if (CPU_COUNT(&mine) == 1) {
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                    if (CPU_ISSET(cpu, &mine)) s.workerCpus[static_cast<std::size_t>(part)] = cpu;
            }
        },
        &seen, 3);
    WorkerPool::Destroy(pool);
    ASSERT_EQ(seen.started.load(), 3);
    EXPECT_EQ(seen.cpusOfCaller, CPU_COUNT(&original));
    std::set<int> cpus;
    for (int cpu : seen.workerCpus) {
        if (cpu < 0) continue;
        EXPECT_TRUE(CPU_ISSET(cpu, &original)) << cpu;
        cpus.insert(cpu);
    }
    EXPECT_EQ(cpus.size(), 2u) << "two workers, each on a CPU of its own";
}

// Zero threads means one per core this process may run on (taskset, a
// container's cpuset), not one per core of the machine.
TEST(EngineThreadPool, ZeroThreadsFollowsTheProcessAffinity) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(getpid(), sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    const float h[] = {0.25f, 0.5f, 0.25f};
    QuenzelFilter* f = quenzel_filter_new_with_taps(h, 3, 1, nullptr);
    ASSERT_NE(f, nullptr);
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (count > allowed.size()) break;
        cpu_set_t subset;
        CPU_ZERO(&subset);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[allowed.size() - 1 - i], &subset);
        ASSERT_EQ(sched_setaffinity(getpid(), sizeof subset, &subset), 0);
        quenzel_filter_set_threads(f, 0);
        const int32_t threads = quenzel_filter_threads(f);
        ASSERT_EQ(sched_setaffinity(getpid(), sizeof original, &original), 0);
        EXPECT_EQ(threads, static_cast<int32_t>(count)) << count << " CPU(s) allowed";
    }
    quenzel_filter_set_threads(f, 0);
    EXPECT_EQ(quenzel_filter_threads(f), static_cast<int32_t>(allowed.size()));
    quenzel_filter_free(f);
}
#endif

}  // namespace
}  // namespace quenzel
