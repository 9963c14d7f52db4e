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

// The three stages over ChunkCount recycled chunks: `empty` holds the
// chunks free to read into, `read` those read, `filtered` those to write.
class Pipeline {
public:
    Pipeline(QuenzelFilter* filter, const FrameSource& source, const FrameSink& sink,
             const StreamShape& shape, const std::function<void(int64_t)>& onProgress)
        : filter_(filter),
          source_(source),
          sink_(sink),
          shape_(shape),
          onProgress_(onProgress),
          C_(static_cast<std::size_t>(shape.channels)),
          chunkFrames_(ChunkFramesFor(shape)),
          chunks_(ChunkCount) {
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            chunks_[i].samples.resize(static_cast<std::size_t>(chunkFrames_) * C_);
            empty_.Push(i);
        }
    }

    // Reading, filtering and writing overlap: each on its own thread, the
    // chunks passed on in order and recycled, so memory stays bounded.
    int64_t Run() {
        std::thread reader([this] { Guarded([this] { Read(); }); });
        std::thread writer([this] { Guarded([this] { Write(); }); });
        Guarded([this] { Filter(); });
        reader.join();
        writer.join();
        failures_.RethrowFirst();
        return written_;
    }

private:
    template <class Stage>
    void Guarded(Stage&& stage) {
        try {
            stage();
        } catch (...) {
            failures_.Record(std::current_exception());
            empty_.Close();
            read_.Close();
            filtered_.Close();
        }
    }

    void Read() {
        while (const auto i = empty_.Pop()) {
            Chunk& chunk = chunks_[*i];
            chunk.frames = source_(chunk.samples.data(), chunkFrames_);
            chunk.first = 0;
            read_.Push(*i);
            if (chunk.frames <= 0) return;  // the end, passed on as an empty chunk
        }
    }

    void Write() {
        while (const auto i = filtered_.Pop()) {
            Chunk& chunk = chunks_[*i];
            if (chunk.frames <= 0) return;
            if (chunk.frames > chunk.first) {
                sink_(chunk.samples.data() + static_cast<std::size_t>(chunk.first) * C_,
                      chunk.frames - chunk.first);
                written_ += chunk.frames - chunk.first;
            }
            empty_.Push(*i);
        }
    }

    void Filter() {
        for (;;) {
            if (interruptSignal != 0) throw Interrupted();
            const auto i = read_.Pop();
            if (!i) return;
            Chunk& chunk = chunks_[*i];
            if (chunk.frames <= 0) {
                if (!primed_) Prime();
                FlushTail();
                filtered_.Push(*i);
                return;
            }
            seen_ += chunk.frames;
            Process(chunk, IntoHistory(chunk));
            // Once pushed, the chunk is the writer's, then the reader's again.
            const int64_t frames = chunk.frames;
            filtered_.Push(*i);
            if (onProgress_) onProgress_(frames);
        }
    }

    // The tail the kernel still holds: silence in, the last outputs out, as
    // many as make OUT as long as IN (fewer than the delay for a short IN).
    void FlushTail() {
        for (int64_t flush = std::min(skip_, seen_); flush > 0;) {
            if (interruptSignal != 0) throw Interrupted();
            const auto j = empty_.Pop();
            if (!j) return;
            Chunk& tail = chunks_[*j];
            tail.frames = std::min(flush, chunkFrames_);
            std::fill_n(tail.samples.begin(), static_cast<std::size_t>(tail.frames) * C_, 0.0f);
            Process(tail, 0);
            flush -= tail.frames;
            filtered_.Push(*j);
        }
    }

    // Filters the chunk's frames from `from` on; those before it are left out.
    void Process(Chunk& chunk, int64_t from) {
        for (int64_t at = from; at < chunk.frames; at += shape_.blockFrames) {
            float* block = chunk.samples.data() + static_cast<std::size_t>(at) * C_;
            quenzel_filter_process(
                filter_, block, block,
                static_cast<std::size_t>(std::min(shape_.blockFrames, chunk.frames - at)));
        }
        chunk.first = from;
    }

    // Aligned, the outputs of the first `latency` input frames are dropped:
    // those frames only set the history the kernel starts from, and none of
    // their outputs is computed (a long kernel on a short file would compute
    // mostly outputs nobody sees). Returns the chunk's frames taken so.
    int64_t IntoHistory(const Chunk& chunk) {
        if (primed_) return 0;
        const auto held = static_cast<int64_t>(history_.size() / C_);
        const int64_t taken = std::min(skip_ - held, chunk.frames);
        history_.insert(
            history_.end(), chunk.samples.begin(),
            chunk.samples.begin() + static_cast<std::ptrdiff_t>(taken * shape_.channels));
        if (held + taken == skip_) Prime();
        return taken;
    }

    // The history as if the first `latency` frames had been filtered: those
    // of IN, then silence if IN is shorter.
    void Prime() {
        history_.resize(static_cast<std::size_t>(skip_) * C_, 0.0f);
        quenzel_filter_prime(filter_, history_.data(), static_cast<std::size_t>(skip_));
        history_ = {};
        primed_ = true;
    }

    QuenzelFilter* filter_;
    const FrameSource& source_;
    const FrameSink& sink_;
    const StreamShape& shape_;
    const std::function<void(int64_t)>& onProgress_;
    const std::size_t C_;
    const int64_t chunkFrames_;
    std::vector<Chunk> chunks_;
    ChunkQueue empty_;
    ChunkQueue read_;
    ChunkQueue filtered_;
    Failures failures_;
    int64_t written_ = 0;  // the writer's
    // Output frames to leave out: the kernel's delay, when aligned.
    const int64_t skip_ = shape_.align ? shape_.latency : 0;
    // The filter stage's: IN's first frames, until they prime the history.
    std::vector<float> history_;
    bool primed_ = skip_ == 0;
    int64_t seen_ = 0;  // input frames
};

}  // namespace

int64_t FilterStream(QuenzelFilter* filter, const FrameSource& source, const FrameSink& sink,
                     const StreamShape& shape, const std::function<void(int64_t)>& onProgress) {
    return Pipeline(filter, source, sink, shape, onProgress).Run();
}

}  // namespace quenzel::cli
