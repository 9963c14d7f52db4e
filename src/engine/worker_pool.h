// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A fixed set of threads that run the parts of one task together with the
// thread that hands it over. For offline work: Run waits for the last part,
// so it is not real-time safe.
#pragma once

#include <atomic>
#include <cstdint>

namespace quenzel {

class WorkerPool {
public:
    using Task = void (*)(void* context, int32_t part);

    // Where the workers run: wherever the system schedules them, or each
    // pinned to a CPU of its own from the process's affinity set. Pinned is
    // the default: on a shared machine it measured better for a pool of
    // every core, by far on short kernels (BENCHMARKS.md), and about as
    // good for smaller pools.
    enum class Placement { Free, Pinned };

    // A pool of `threads` − 1 workers beside the calling thread, or fewer if
    // the system refuses some; nullptr if no worker could be started or
    // memory ran out. Memory comes from the C allocator, as everywhere in
    // the library. Destroy stops and joins the workers; nullptr is ignored.
    static WorkerPool* Create(int32_t threads, Placement placement = Placement::Pinned) noexcept;
    static void Destroy(WorkerPool* pool) noexcept;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that take part in Run: the workers and the caller.
    int32_t Threads() const noexcept { return workers_ + 1; }

    // Largest part count of one Run.
    static constexpr int32_t MaxParts = 0xFFFF;

    // Runs task(context, p) once for each p = 0 … parts − 1 (parts ≤
    // MaxParts) and returns when every part has finished. The caller and
    // the workers each take the next part nobody has taken until none is
    // left: a thread that is late or slowed down (by other processes on its
    // core) takes fewer parts instead of holding up the rest, and a worker
    // that has not woken by then takes none and is not waited for. No two
    // threads run the same part, so a part may use buffers of its own.
    // Every part computes in the floating-point mode of Run's caller.
    // One Run at a time.
    void Run(Task task, void* context, int32_t parts) noexcept;

    // The cores this process may run on (its CPU affinity), at least 1.
    static int32_t AvailableCores() noexcept;

private:
    struct Platform;  // threads, mutex and condition variables of the OS
    WorkerPool() = default;
    static void WorkerLoop(WorkerPool* pool, int32_t index) noexcept;
    void WaitForWork(uint32_t seen) noexcept;
    void RunParts(uint32_t generation) noexcept;
    void FinishPart(int32_t parts) noexcept;

    // The claim word: generation << 32 | parts << 16 | next part to take.
    // One atomic step takes a part and proves that its Run is still the
    // current one, so task_ and context_ are those of that Run.
    static uint32_t GenerationOf(uint64_t claim) { return static_cast<uint32_t>(claim >> 32); }
    static int32_t PartsOf(uint64_t claim) { return static_cast<int32_t>((claim >> 16) & 0xFFFF); }
    static int32_t NextOf(uint64_t claim) { return static_cast<int32_t>(claim & 0xFFFF); }

    Platform* platform_ = nullptr;
    int32_t workers_ = 0;
    // Written by Run before the claim word moves on, read by the threads
    // after they have taken a part.
    Task task_ = nullptr;
    void* context_ = nullptr;
    unsigned mode_ = 0;        // the caller's floating-point mode bits (SseModeGuard)
    uint32_t generation_ = 0;  // the caller's count of Runs
    std::atomic<uint64_t> claim_{0};
    std::atomic<int32_t> finished_{0};  // parts of this Run done
    int32_t sleepers_ = 0;              // workers waiting on the condition (under the lock)
    bool callerAsleep_ = false;         // under the lock
    std::atomic<bool> stopping_{false};
};

}  // namespace quenzel
