// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Headers for sound written to a pipe, whose length is not known when the
// header goes out: WAV with the data size sox writes there (0x7FFFF000;
// readers take the data to run to the end) and AU with its data size
// "unknown" (0xFFFFFFFF, as AU defines it). The samples follow as
// libsndfile writes them raw, so nothing ever needs to seek.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quenzel::cli {

struct StreamLayout {
    int format;  // libsndfile's major format | subtype
    int channels;
    int sampleRate;
    std::vector<int> channelMap;                    // SF_CHANNEL_MAP_* per channel, or empty
    std::vector<std::pair<int, std::string>> tags;  // SF_STR_* and text
};

// The header's bytes, or nothing when this format cannot be streamed that
// way (a container that must seek, a codec raw output cannot carry).
std::optional<std::string> StreamHeader(const StreamLayout& layout);

// The libsndfile format the samples after that header are written in
// (SF_FORMAT_RAW, the subtype, the container's byte order).
int StreamSampleFormat(int format);

// The WAV sizes that mean "unknown: read to the end", as sox (0x7FFFF000),
// ffmpeg (0xFFFFFFFF) and others write them to a pipe.
bool IsStreamingWavSize(uint32_t size);

// A WAV or AU header read from a pipe, up to the first sample. libsndfile
// would seek to look past the data (it takes any virtual file to be
// seekable), so the header is read here and the samples through libsndfile
// as raw.
struct StreamInput {
    StreamLayout layout;               // format: the container's major | subtype
    std::optional<int64_t> dataBytes;  // none when the header leaves it open
    int rawFormat;                     // SF_FORMAT_RAW | subtype | byte order
    // Chunks before the data that are not carried on (bext, cue, ...).
    std::vector<std::string> skipped;
};

// Reads the header from `fd`, after the `head` bytes already read from it.
// Nothing when the header is not one read that way (a codec raw input cannot
// carry, RF64): then `consumed` holds every byte read, to be spooled.
// Throws a std::runtime_error naming what is wrong with a broken header.
std::optional<StreamInput> ReadStreamHeader(int fd, const std::string& head, std::string& consumed);

}  // namespace quenzel::cli
