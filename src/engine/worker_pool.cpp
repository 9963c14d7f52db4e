// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "engine/worker_pool.h"

#include <cstdlib>
#include <new>

#include "state/fp_mode.h"

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <pthread.h>
#  include <unistd.h>
#  if defined(__linux__)
#    include <sched.h>

#    include <cerrno>
#  endif
#endif

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#  include <immintrin.h>
#  define QUENZEL_SPIN_PAUSE() _mm_pause()
#else
#  define QUENZEL_SPIN_PAUSE() ((void)0)
#endif

namespace quenzel {

namespace {

// Blocks of one offline stream follow each other closely: a worker that has
// just finished waits this many pauses (some tens of microseconds) for the
// next part before it sleeps, and so does the caller for the workers.
constexpr int SpinPauses = 4000;

}  // namespace

// The OS primitives, in plain C interfaces on both systems: no exceptions,
// and mingw's win32 thread model has no std::thread.
struct WorkerPool::Platform {
    // What a worker thread is started with.
    struct Start {
        WorkerPool* pool;
        int32_t index;
    };

#if defined(_WIN32)
    using Thread = HANDLE;
    using Condition = CONDITION_VARIABLE;
    SRWLOCK lock = SRWLOCK_INIT;
    Condition work = CONDITION_VARIABLE_INIT;
    Condition done = CONDITION_VARIABLE_INIT;

    void Lock() {
        AcquireSRWLockExclusive(&lock);
    }
    void Unlock() {
        ReleaseSRWLockExclusive(&lock);
    }
    void Wait(Condition& c) {
        SleepConditionVariableSRW(&c, &lock, INFINITE, 0);
    }
    static void WakeAll(Condition& c) {
        WakeAllConditionVariable(&c);
    }

    static DWORD WINAPI Entry(LPVOID start) {
        RunWorker(start);
        return 0;
    }
    static bool StartThread(Thread& thread, Start* start) {
        thread = CreateThread(nullptr, 0, Entry, start, 0, nullptr);
        return thread != nullptr;
    }
    static void JoinThread(Thread thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    using Thread = pthread_t;
    using Condition = pthread_cond_t;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    Condition work = PTHREAD_COND_INITIALIZER;
    Condition done = PTHREAD_COND_INITIALIZER;

    void Lock() {
        pthread_mutex_lock(&lock);
    }
    void Unlock() {
        pthread_mutex_unlock(&lock);
    }
    void Wait(Condition& c) {
        pthread_cond_wait(&c, &lock);
    }
    static void WakeAll(Condition& c) {
        pthread_cond_broadcast(&c);
    }

    static void* Entry(void* start) {
        RunWorker(start);
        return nullptr;
    }
    static bool StartThread(Thread& thread, Start* start) {
        return pthread_create(&thread, nullptr, Entry, start) == 0;
    }
    static void JoinThread(Thread thread) {
        pthread_join(thread, nullptr);
    }
#endif

    Thread* threads = nullptr;
    Start* starts = nullptr;

    static void RunWorker(void* start) {
        const Start* s = static_cast<const Start*>(start);
        WorkerLoop(s->pool, s->index);
    }
    bool Spawn(WorkerPool* pool, int32_t index) {
        starts[index] = {pool, index};
        return StartThread(threads[index], &starts[index]);
    }
    void Join(int32_t index) {
        JoinThread(threads[index]);
    }

    // Each pool's workers on the next CPUs the process may use, round the
    // set, so that pools made one after another spread over the CPUs; the
    // caller's thread stays where it is.
    static inline std::atomic<int32_t> nextCpu{1};

    void PinWorkers(int32_t workers) {
        const int32_t first = nextCpu.fetch_add(workers, std::memory_order_relaxed);
#if defined(_WIN32)
        DWORD_PTR process = 0, system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return;
        int32_t count = 0;
        DWORD_PTR cpus[sizeof(DWORD_PTR) * 8];
        for (DWORD_PTR m = process; m != 0; m &= m - 1) cpus[count++] = m & (~m + 1);
        for (int32_t i = 0; i < workers; ++i)
            SetThreadAffinityMask(
                threads[i], cpus[static_cast<uint32_t>(first + i) % static_cast<uint32_t>(count)]);
#elif defined(__linux__)
        cpu_set_t allowed;
        if (sched_getaffinity(getpid(), sizeof allowed, &allowed) != 0) return;
        int cpus[CPU_SETSIZE];
        int32_t count = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) cpus[count++] = cpu;
        if (count == 0) return;
        for (int32_t i = 0; i < workers; ++i) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpus[static_cast<uint32_t>(first + i) % static_cast<uint32_t>(count)], &one);
            pthread_setaffinity_np(threads[i], sizeof one, &one);
        }
#else
        (void)first;
#endif
    }
};

int32_t WorkerPool::AvailableCores() noexcept {
#if defined(_WIN32)
    // The processors this process may run on. A process whose threads span
    // processor groups has no single mask (both come back 0): then every
    // active processor counts.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int32_t n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
#elif defined(__linux__)
    // The CPUs the process may run on (taskset, cgroup cpusets, a container's
    // limits), not all those the system has; a mask of more than 1024 CPUs
    // needs a larger set, so the size doubles until the kernel accepts it.
    long n = 0;
    for (int cpus = 1024; cpus <= (1 << 20) && n == 0; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        if (sched_getaffinity(getpid(), bytes, set) == 0) {
            n = CPU_COUNT_S(bytes, set);
        } else if (errno != EINVAL) {
            CPU_FREE(set);
            break;
        }
        CPU_FREE(set);
    }
    if (n < 1) n = sysconf(_SC_NPROCESSORS_ONLN);
#else
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
#endif
    return n >= 1 ? static_cast<int32_t>(n) : 1;
}

namespace {

template <class T>
T* AllocateArray(std::size_t n) {
    return static_cast<T*>(std::calloc(n, sizeof(T)));
}

}  // namespace

WorkerPool* WorkerPool::Create(int32_t threads, Placement placement) noexcept {
    if (threads < 2) return nullptr;
    void* memory = std::malloc(sizeof(WorkerPool));
    if (memory == nullptr) return nullptr;
    auto* pool = ::new (memory) WorkerPool;
    const auto wanted = static_cast<std::size_t>(threads - 1);
    if (void* p = std::malloc(sizeof(Platform))) {
        pool->platform_ = ::new (p) Platform;
        pool->platform_->threads = AllocateArray<Platform::Thread>(wanted);
        pool->platform_->starts = AllocateArray<Platform::Start>(wanted);
    }
    if (pool->platform_ == nullptr || pool->platform_->threads == nullptr ||
        pool->platform_->starts == nullptr) {
        Destroy(pool);
        return nullptr;
    }
    // As many workers as the system gives; a pool of fewer still works.
    while (static_cast<std::size_t>(pool->workers_) < wanted &&
           pool->platform_->Spawn(pool, pool->workers_))
        ++pool->workers_;
    if (pool->workers_ == 0) {
        Destroy(pool);
        return nullptr;
    }
    if (placement == Placement::Pinned) pool->platform_->PinWorkers(pool->workers_);
    return pool;
}

void WorkerPool::Destroy(WorkerPool* pool) noexcept {
    if (pool == nullptr) return;
    pool->~WorkerPool();
    std::free(pool);
}

WorkerPool::~WorkerPool() {
    if (platform_ == nullptr) return;
    platform_->Lock();
    stopping_.store(true, std::memory_order_release);
    platform_->Unlock();
    Platform::WakeAll(platform_->work);
    for (int32_t i = 0; i < workers_; ++i) platform_->Join(i);
    std::free(platform_->threads);
    std::free(platform_->starts);
    platform_->~Platform();
    std::free(platform_);
}

void WorkerPool::WaitForWork(uint32_t seen) noexcept {
    for (int i = 0; i < SpinPauses; ++i) {
        if (GenerationOf(claim_.load(std::memory_order_acquire)) != seen ||
            stopping_.load(std::memory_order_acquire))
            return;
        QUENZEL_SPIN_PAUSE();
    }
    platform_->Lock();
    ++sleepers_;
    while (GenerationOf(claim_.load(std::memory_order_acquire)) == seen &&
           !stopping_.load(std::memory_order_acquire))
        platform_->Wait(platform_->work);
    --sleepers_;
    platform_->Unlock();
}

void WorkerPool::RunParts(uint32_t generation) noexcept {
    uint64_t claim = claim_.load(std::memory_order_acquire);
    for (;;) {
        // A later Run, or every part taken: nothing more here.
        if (GenerationOf(claim) != generation || NextOf(claim) >= PartsOf(claim)) return;
        if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            continue;
        // Every part in the caller's mode (its FTZ/DAZ kept or not), so
        // that no output depends on the thread that computed it.
        const SseModeGuard fpMode(SseModeGuard::Adopt{mode_});
        task_(context_, NextOf(claim));
        FinishPart(PartsOf(claim));
        claim = claim_.load(std::memory_order_acquire);
    }
}

void WorkerPool::FinishPart(int32_t parts) noexcept {
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 != parts) return;
    // The last part: the caller may be asleep. Its check of finished_ is
    // made under the lock, so it either sees the count or is woken.
    platform_->Lock();
    const bool wake = callerAsleep_;
    platform_->Unlock();
    if (wake) Platform::WakeAll(platform_->done);
}

void WorkerPool::WorkerLoop(WorkerPool* pool, int32_t /*index*/) noexcept {
    uint32_t seen = 0;
    for (;;) {
        pool->WaitForWork(seen);
        if (pool->stopping_.load(std::memory_order_acquire)) return;
        seen = GenerationOf(pool->claim_.load(std::memory_order_acquire));
        pool->RunParts(seen);
    }
}

void WorkerPool::Run(Task task, void* context, int32_t parts) noexcept {
    if (parts > MaxParts) parts = MaxParts;
    if (parts <= 1) {
        if (parts == 1) task(context, 0);
        return;
    }
    task_ = task;
    context_ = context;
    mode_ = SseModeGuard::CurrentMode();
    finished_.store(0, std::memory_order_relaxed);
    ++generation_;
    const uint64_t claim = uint64_t{generation_} << 32 | uint64_t(parts) << 16;
    // The claim word moves under the lock, so that a worker about to sleep
    // either sees it or is woken; only sleeping workers cost a wake-up.
    platform_->Lock();
    claim_.store(claim, std::memory_order_release);
    const bool wake = sleepers_ > 0;
    platform_->Unlock();
    if (wake) Platform::WakeAll(platform_->work);

    RunParts(generation_);

    for (int i = 0; i < SpinPauses; ++i) {
        if (finished_.load(std::memory_order_acquire) == parts) return;
        QUENZEL_SPIN_PAUSE();
    }
    platform_->Lock();
    callerAsleep_ = true;
    while (finished_.load(std::memory_order_acquire) != parts) platform_->Wait(platform_->done);
    callerAsleep_ = false;
    platform_->Unlock();
}

}  // namespace quenzel
