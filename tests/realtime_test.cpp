// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Real-time safety of the per-block path: fnApplyFilterCallback and the
// engine's quenzel_filter_process (in place and not) allocate nothing, take
// no lock and make no system call, for any block shape and any accepted
// kernel, from the first block after a rebuild on.
//
// How each is shown:
//   - Allocations and locks: the program is linked with realtime_counters,
//     whose malloc family and pthread lock calls count on the thread that
//     armed them (under ASan the sanitizer's allocator hooks count; under
//     valgrind allocations are not counted, and the stream still runs for
//     memcheck).
//   - System calls: the stream runs in a forked child under a seccomp filter
//     that traps every system call but the final exit; the trap handler
//     records the call's number in memory shared with the parent. The kernel
//     enforces this, so it also sees calls that bypass libc. Under valgrind,
//     whose own machinery makes system calls, this case is skipped.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#  include <valgrind/valgrind.h>
#else
#  define RUNNING_ON_VALGRIND 0
#endif

#include "quenzel.h"
#include "quenzel_engine.h"
#include "realtime_counters.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::ArmRealtimeCounters;
using testing::DisarmRealtimeCounters;
using testing::Parameters;
using testing::RealtimeCounts;

// Kernels a host would use, from the load-time default to long multichannel
// ones, each with a block plan that covers empty, ragged, short (history
// shift) and long (several pieces) blocks.
const FilterParameters Configurations[] = {
    Parameters(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f),
    Parameters(2, Bandpass, Kaiser, 48000.0f, 1000.0f, 5000.0f, 1.0f, 300.0f),
    Parameters(6, Bandstop, Blackman, 96000.0f, 2000.0f, 9000.0f, 2.0f, 1500.0f),
    Parameters(1, Highpass, Hann, 44100.0f, 200.0f, 0.0f, 1.0f, 200.0f),
    Parameters(255, Lowpass, Hamming, 48000.0f, 8000.0f, 0.0f, 1.0f, 800.0f),
};

// Samples of the longest block: beyond 65536, the most a host block holds.
constexpr uint32_t LongBlock = 65664;

constexpr uint32_t BlockLengths[] = {
    4096, 0, 3, 4 * 1023 + 2, 4 * 7, 4 * LongBlock + 4 * 513 + 1, 512, 4 * 48000, 4, 4 * 65536};

constexpr std::size_t BufferBytes = 4u * LongBlock + 4u * 1024u;
alignas(64) float buffer[BufferBytes / 4];
alignas(64) float separateOutput[BufferBytes / 4];

// When set, every block also goes through this engine filter, in place and
// into a separate output: its process call is held to the same rules.
QuenzelFilter* engineFilter = nullptr;

// The engine filter beside the host's: the direct form of the host's
// kernel, or the partitioned method on the same taps; or, for `p` null, the
// partitioned method on a kernel long enough for every partition length.
QuenzelFilter* NewEngineFilter(const FilterParameters* p, bool partitioned) {
    if (p == nullptr) {
        static float longTaps[30001];
        for (std::size_t k = 0; k < std::size(longTaps); ++k)
            longTaps[k] = 1.0f / static_cast<float>(k + 1);
        return quenzel_filter_new_partitioned(longTaps, static_cast<int32_t>(std::size(longTaps)),
                                              2, 64, nullptr);
    }
    QuenzelFilter* direct = quenzel_filter_new(p, nullptr);
    if (!partitioned || direct == nullptr) return direct;
    QuenzelFilter* f = quenzel_filter_new_partitioned(
        quenzel_filter_taps(direct), quenzel_filter_tap_count(direct), p->Channels, 64, nullptr);
    quenzel_filter_free(direct);
    return f;
}

uint32_t noise = 12345u;

// The host side of the stream, itself free of allocations, locks and calls.
void FillBlock(uint32_t length) {
    for (std::size_t j = 0; j < length / 4u + 1u && j < BufferBytes / 4u; ++j) {
        noise = noise * 1664525u + 1013904223u;
        buffer[j] = static_cast<float>(static_cast<int32_t>(noise >> 8) - (1 << 23)) * 0x1p-24f;
    }
}

// Streams `rounds` block plans through the filter as it stands.
void StreamBlocks(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (const uint32_t length : BlockLengths) {
            FillBlock(length);
            if (engineFilter != nullptr) {
                const std::size_t frames =
                    length / 4u / static_cast<uint32_t>(quenzel_filter_channels(engineFilter));
                quenzel_filter_process(engineFilter, buffer, separateOutput, frames);
                quenzel_filter_process(engineFilter, buffer, buffer, frames);
                quenzel_filter_reset(engineFilter);
            }
            fnApplyFilterCallback(buffer, length);
        }
        fnApplyFilterCallback(nullptr, 64);
        FilterParameters stored;
        fnFiltersGetParameters(&stored);
    }
}

// Allocations and lock calls made while the stream runs, and nothing else.
RealtimeCounts CountWhileStreaming(int rounds) {
    ArmRealtimeCounters();
    StreamBlocks(rounds);
    return DisarmRealtimeCounters();
}

// A set that fails validation: the stream after it is in bypass.
const FilterParameters Refused = Parameters(1, Lowpass, Hann, 44100.0f, 0.0f, 0.0f, 1.0f, 100.0f);

class RealTime : public ::testing::Test {
protected:
    void SetUp() override { InitialiseFilterState(); }
};

TEST_F(RealTime, PerBlockPathAllocatesNothingAndTakesNoLock) {
    // The counters themselves must work, or a zero below proves nothing.
    const bool countsAllocations = testing::RealtimeCountersSeeAllocations();
    ArmRealtimeCounters();
    void* volatile probe = std::malloc(16);
    const long byMalloc = DisarmRealtimeCounters().allocations;
    ArmRealtimeCounters();
    int* volatile object = new int(7);
    const long byNew = DisarmRealtimeCounters().allocations;
    std::free(probe);
    delete object;
    if (countsAllocations) {
        ASSERT_EQ(byMalloc, 1) << "the allocation counter does not see malloc";
        ASSERT_EQ(byNew, 1) << "the allocation counter does not see operator new";
    }
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    ArmRealtimeCounters();
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    ASSERT_EQ(DisarmRealtimeCounters().locks, 1)
        << "the lock counter does not see pthread_mutex_lock";

    // Setting parameters may allocate: it is not the per-block path.
    for (const bool partitioned : {false, true}) {
        const char* method = partitioned ? ", partitioned" : "";
        for (const FilterParameters& p : Configurations) {
            fnFiltersSetParameters(&p);
            ASSERT_EQ(filterState.bypass, 0);
            engineFilter = NewEngineFilter(&p, partitioned);
            ASSERT_NE(engineFilter, nullptr);
            // The engine filter is reset after every block, so one round shows
            // the partitioned method all it would see in two.
            const RealtimeCounts counts = CountWhileStreaming(partitioned ? 1 : 2);
            quenzel_filter_free(engineFilter);
            engineFilter = nullptr;
            if (countsAllocations) {
                EXPECT_EQ(counts.allocations, 0)
                    << "the per-block path allocated, Channels " << p.Channels << method;
            }
            EXPECT_EQ(counts.locks, 0)
                << "the per-block path took a lock, Channels " << p.Channels << method;
        }
    }
    engineFilter = NewEngineFilter(nullptr, true);
    ASSERT_NE(engineFilter, nullptr);
    const RealtimeCounts longKernel = CountWhileStreaming(1);
    quenzel_filter_free(engineFilter);
    engineFilter = nullptr;
    if (countsAllocations) {
        EXPECT_EQ(longKernel.allocations, 0) << "the partitioned method allocated on a long kernel";
    }
    EXPECT_EQ(longKernel.locks, 0) << "the partitioned method took a lock on a long kernel";
    fnFiltersSetParameters(&Refused);
    ASSERT_EQ(filterState.bypass, 1);
    const RealtimeCounts bypassed = CountWhileStreaming(1);
    if (countsAllocations) {
        EXPECT_EQ(bypassed.allocations, 0) << "a bypassed block allocated";
    }
    EXPECT_EQ(bypassed.locks, 0) << "a bypassed block took a lock";
}

#if defined(__x86_64__)
// Shared between the child under seccomp and the parent.
struct SyscallLog {
    std::atomic<int> count;
    int numbers[16];
};
SyscallLog* syscallLog = nullptr;

void OnTrappedSyscall(int, siginfo_t* info, void*) {
    const int n = syscallLog->count.fetch_add(1, std::memory_order_relaxed);
    if (n < 16) syscallLog->numbers[n] = info->si_syscall;
}

// Traps every system call except the ones the child needs to return from the
// trap handler and to exit.
int InstallSyscallTrap() {
    struct sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog fprog = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                               program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) != 0) return errno;
    return 0;
}

// Runs the stream for `p` in a child that can make no system call once the
// trap is installed. Its exit code: 0 streamed, 2 the kernel refused the filter.
int StreamInTrappedChild(const FilterParameters& p, const FilterParameters* engine,
                         bool partitioned) {
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Set up before the trap: the parameters (allocating), the handler.
    fnFiltersSetParameters(&p);
    engineFilter = NewEngineFilter(engine, partitioned);
    struct sigaction action {};
    action.sa_sigaction = OnTrappedSyscall;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSYS, &action, nullptr);
    if (InstallSyscallTrap() != 0) syscall(SYS_exit_group, 2);
    StreamBlocks(1);
    // Exiting is the one call the filter lets through.
    syscall(SYS_exit_group, 0);
    return 0;
}

TEST_F(RealTime, PerBlockPathMakesNoSystemCall) {
    if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "valgrind makes system calls of its own";
    void* shared = mmap(nullptr, sizeof(SyscallLog), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    syscallLog = new (shared) SyscallLog{};

    std::vector<FilterParameters> sets(std::begin(Configurations), std::end(Configurations));
    sets.push_back(Refused);
    // Each set with the direct engine filter, then with the partitioned one,
    // then the partitioned method on its long kernel.
    struct Run {
        const FilterParameters* engine;
        bool partitioned;
    };
    std::vector<Run> runs;
    for (const bool partitioned : {false, true})
        for (const FilterParameters& p : sets) runs.push_back({&p, partitioned});
    runs.push_back({nullptr, true});
    for (const Run& run : runs) {
        const FilterParameters& p = run.engine != nullptr ? *run.engine : Configurations[0];
        syscallLog->count = 0;
        const int exitCode = StreamInTrappedChild(p, run.engine, run.partitioned);
        if (exitCode == 2) GTEST_SKIP() << "this kernel refuses seccomp filters";
        const int trapped = syscallLog->count.load();
        std::string numbers;
        for (int i = 0; i < trapped && i < 16; ++i) {
            numbers += ' ';
            numbers += std::to_string(syscallLog->numbers[i]);
        }
        const char* method = run.engine == nullptr ? ", partitioned, long kernel"
                             : run.partitioned     ? ", partitioned"
                                                   : "";
        EXPECT_EQ(exitCode, 0) << "the stream did not finish, Channels " << p.Channels << method;
        EXPECT_EQ(trapped, 0) << "system calls (numbers" << numbers
                              << ") in the per-block path, Channels " << p.Channels << method;
    }
    munmap(shared, sizeof(SyscallLog));
}
#endif

}  // namespace
}  // namespace quenzel
