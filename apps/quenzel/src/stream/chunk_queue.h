// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A queue of chunk numbers between two threads, with room for all of them so
// that pushing never waits. Closing it wakes every waiter and ends every
// Pop: a failed stage closes all queues and the others stop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace quenzel::cli {

class ChunkQueue {
public:
    void Push(std::size_t chunk) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(chunk);
        }
        ready_.notify_one();
    }
    // The next chunk, or nothing once the queue is closed.
    std::optional<std::size_t> Pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !chunks_.empty() || closed_; });
        if (closed_) return std::nullopt;
        const std::size_t chunk = chunks_.front();
        chunks_.pop_front();
        return chunk;
    }
    void Close() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::size_t> chunks_;
    bool closed_ = false;
};

}  // namespace quenzel::cli
