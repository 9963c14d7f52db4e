// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "stream/filter_stream.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "stream/chunk_queue.h"
#include "support/errors.h"
#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

// Frames read and written at a time: large enough that system calls and
// libsndfile's per-call work vanish, small enough to stay in the caches.
constexpr int64_t ChunkFrames = int64_t{1} << 16;
constexpr int64_t LargestChunkSamples = int64_t{1} << 20;
// Chunks in flight: one being read, one filtered, one written, one spare.
constexpr std::size_t ChunkCount = 4;

// Whole blocks, as many as make about ChunkFrames, at least one.
int64_t ChunkFramesFor(const StreamShape& shape) {
    const int64_t wanted =
        std::min(ChunkFrames, std::max<int64_t>(1, LargestChunkSamples / shape.channels));
    return std::max<int64_t>(1, wanted / shape.blockFrames) * shape.blockFrames;
}

struct Chunk {
    std::vector<float> samples;
    int64_t frames = 0;  // in the chunk
    int64_t first = 0;   // frames at its start to leave out (the kernel's delay)
};

// The first exception of any stage; the others are stopped by closing the queues.
class Failures {
public:
    void Record(std::exception_ptr e) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!first_) first_ = e;
    }
    void RethrowFirst() {
        if (first_) std::rethrow_exception(first_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr first_;
};

}  // namespace

int64_t FilterStream(QuenzelFilter* filter, const FrameSource& source, const FrameSink& sink,
                     const StreamShape& shape, const std::function<void(int64_t)>& onProgress) {
    const auto C = static_cast<std::size_t>(shape.channels);
    const int64_t chunkFrames = ChunkFramesFor(shape);
    std::vector<Chunk> chunks(ChunkCount);
    ChunkQueue empty;
    ChunkQueue read;
    ChunkQueue filtered;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        chunks[i].samples.resize(static_cast<std::size_t>(chunkFrames) * C);
        empty.Push(i);
    }
    Failures failures;
    const auto stopAll = [&] {
        empty.Close();
        read.Close();
        filtered.Close();
    };

    // Reading, filtering and writing overlap: each on its own thread, the
    // chunks passed on in order and recycled, so memory stays bounded.
    std::thread reader([&] {
        try {
            while (const auto i = empty.Pop()) {
                Chunk& chunk = chunks[*i];
                chunk.frames = source(chunk.samples.data(), chunkFrames);
                chunk.first = 0;
                read.Push(*i);
                if (chunk.frames <= 0) return;  // the end, passed on as an empty chunk
            }
        } catch (...) {
            failures.Record(std::current_exception());
            stopAll();
        }
    });
    int64_t written = 0;
    std::thread writer([&] {
        try {
            while (const auto i = filtered.Pop()) {
                Chunk& chunk = chunks[*i];
                if (chunk.frames <= 0) return;
                if (chunk.frames > chunk.first) {
                    sink(chunk.samples.data() + static_cast<std::size_t>(chunk.first) * C,
                         chunk.frames - chunk.first);
                    written += chunk.frames - chunk.first;
                }
                empty.Push(*i);
            }
        } catch (...) {
            failures.Record(std::current_exception());
            stopAll();
        }
    });

    try {
        int64_t skip = shape.align ? shape.latency : 0;
        const auto process = [&](Chunk& chunk) {
            for (int64_t at = 0; at < chunk.frames; at += shape.blockFrames) {
                float* block = chunk.samples.data() + static_cast<std::size_t>(at) * C;
                quenzel_filter_process(
                    filter, block, block,
                    static_cast<std::size_t>(std::min(shape.blockFrames, chunk.frames - at)));
            }
            chunk.first = std::min(skip, chunk.frames);
            skip -= chunk.first;
        };
        for (;;) {
            if (interruptSignal != 0) throw Interrupted();
            const auto i = read.Pop();
            if (!i) break;
            Chunk& chunk = chunks[*i];
            if (chunk.frames <= 0) {
                // The tail the kernel still holds: silence in, the last outputs out.
                for (int64_t flush = shape.align ? shape.latency : 0; flush > 0;) {
                    if (interruptSignal != 0) throw Interrupted();
                    const auto j = empty.Pop();
                    if (!j) break;
                    Chunk& tail = chunks[*j];
                    tail.frames = std::min(flush, chunkFrames);
                    std::fill_n(tail.samples.begin(), static_cast<std::size_t>(tail.frames) * C,
                                0.0f);
                    process(tail);
                    flush -= tail.frames;
                    filtered.Push(*j);
                }
                filtered.Push(*i);
                break;
            }
            process(chunk);
            // Once pushed, the chunk is the writer's, then the reader's again.
            const int64_t frames = chunk.frames;
            filtered.Push(*i);
            if (onProgress) onProgress(frames);
        }
    } catch (...) {
        failures.Record(std::current_exception());
        stopAll();
    }
    reader.join();
    writer.join();
    failures.RethrowFirst();
    return written;
}

}  // namespace quenzel::cli
