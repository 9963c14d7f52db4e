/*
 * Pulls frames from a source, runs them through the filter in blocks and pushes the results to a
 * sink, checking for a caught signal before each block. With align, the first latency output
 * frames are dropped and as many frames of silence are fed in at the end, so the output keeps the
 * input's length.
 */
#include "filter_stream.h"

#include <algorithm>
#include <vector>

#include "errors.h"
#include "interrupt.h"

namespace quenzel::cli {

int64_t FilterStream(QuenzelFilter* filter, const FrameSource& source, const FrameSink& sink,
                     const StreamShape& shape, const std::function<void(int64_t)>& onProgress) {
    const auto C = static_cast<std::size_t>(shape.channels);
    std::vector<float> input(static_cast<std::size_t>(shape.blockFrames) * C);
    std::vector<float> block(input.size());
    int64_t skip = shape.align ? shape.latency : 0;
    int64_t written = 0;

    // With a latency of 700 and blocks of 512, the first block is dropped whole; the second loses
    // 188 frames and passes on 324.
    const auto emit = [&](int64_t frames) {
        const int64_t dropped = std::min(skip, frames);
        skip -= dropped;
        if (frames > dropped) {
            sink(block.data() + static_cast<std::size_t>(dropped) * C, frames - dropped);
            written += frames - dropped;
        }
    };

    for (;;) {
        if (interruptSignal != 0) throw Interrupted();
        const int64_t frames = source(input.data(), shape.blockFrames);
        if (frames <= 0) break;
        quenzel_filter_process(filter, input.data(), block.data(), static_cast<std::size_t>(frames));
        emit(frames);
        if (onProgress) onProgress(frames);
    }
    // The tail the kernel still holds: silence in, the last outputs out.
    for (int64_t flush = shape.align ? shape.latency : 0; flush > 0;) {
        if (interruptSignal != 0) throw Interrupted();
        // An aligned input shorter than the latency reaches the sink only in this loop: 100 frames
        // under a latency of 700 leave skip at 600, so the 700 flushed frames yield 100.
        const int64_t frames = std::min(flush, shape.blockFrames);
        std::fill(input.begin(), input.end(), 0.0f);
        quenzel_filter_process(filter, input.data(), block.data(), static_cast<std::size_t>(frames));
        emit(frames);
        flush -= frames;
    }
    return written;
}

}  // namespace quenzel::cli
