// A fixed set of threads that run the parts of one task together with the
// thread that hands it over. For offline work: Run waits for the slowest
// part, so it is not real-time safe.
#pragma once

#include <atomic>
#include <cstdint>

namespace quenzel {

class WorkerPool {
public:
    using Task = void (*)(void* context, int32_t part);

    // A pool of `threads` − 1 workers beside the calling thread, or fewer if
    // the system refuses some; nullptr if no worker could be started or
    // memory ran out. Memory comes from the C allocator, as everywhere in
    // the library. Destroy stops and joins the workers; nullptr is ignored.
    static WorkerPool* Create(int32_t threads) noexcept;
    static void Destroy(WorkerPool* pool) noexcept;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that take part in Run: the workers and the caller.
    int32_t Threads() const noexcept { return workers_ + 1; }

    // Runs task(context, p) for p = 0 … parts − 1 (parts ≤ Threads()), part 0
    // on the calling thread, and returns when every part has finished. One
    // Run at a time.
    void Run(Task task, void* context, int32_t parts) noexcept;

    // The cores this process may run on (its CPU affinity), at least 1.
    static int32_t AvailableCores() noexcept;

private:
    struct Platform;  // threads, mutex and condition variables of the OS
    WorkerPool() = default;
    static void WorkerLoop(WorkerPool* pool, int32_t index) noexcept;
    void WaitForWork(uint64_t seen) noexcept;
    void FinishPart() noexcept;

    Platform* platform_ = nullptr;
    int32_t workers_ = 0;
    // Written by Run before the generation moves on, read by the workers after.
    Task task_ = nullptr;
    void* context_ = nullptr;
    int32_t parts_ = 0;
    std::atomic<uint64_t> generation_{0};  // one step per Run
    std::atomic<int32_t> pending_{0};      // workers not yet through this Run
    std::atomic<bool> stopping_{false};
};

}  // namespace quenzel
