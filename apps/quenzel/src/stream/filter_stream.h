// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A stream through an engine filter, block by block, as a host plays it:
// read, filtered and written on three threads that pass chunks of whole
// blocks along, so that none waits for another and memory stays bounded.
#pragma once

#include <cstdint>
#include <functional>

#include "quenzel_engine.h"

namespace quenzel::cli {

struct StreamShape {
    int channels;
    int64_t blockFrames;
    // Frames the kernel delays by (its centre tap).
    int64_t latency;
    // Leave out the first `latency` output frames (their input frames only
    // prime the history) and flush as many frames of silence through at the
    // end, so the output lines up with the input and keeps its length.
    bool align;
};

// Reads up to n frames into the buffer, returns how many (0 at the end).
using FrameSource = std::function<int64_t(float* samples, int64_t frames)>;
using FrameSink = std::function<void(const float* samples, int64_t frames)>;

// Streams every frame of `source` through `filter` in blocks of at most
// `blockFrames` frames, into `sink`. Returns the frames written, which equal
// the frames read.
int64_t FilterStream(QuenzelFilter* filter, const FrameSource& source, const FrameSink& sink,
                     const StreamShape& shape, const std::function<void(int64_t)>& onProgress = {});

}  // namespace quenzel::cli
