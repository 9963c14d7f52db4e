// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Which container and sample format OUT is written in, and what the user is
// told when the container cannot hold what was asked.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quenzel::cli {

// The sample formats --format takes; each has its name and subtype in one
// table (output_format.cpp).
enum class RequestedFormat { Pcm8, Pcm16, Pcm24, Pcm32, Float, Double };

// Their names, each to its format, and the same names in the table's order
// ("pcm8, pcm16, …") for the help.
const std::map<std::string, RequestedFormat>& RequestedFormatNames();
std::string RequestedFormatList();

struct OutputFormatChoice {
    int format = 0;       // libsndfile's major | subtype | endianness
    std::string notice;   // why the sample format differs from the one asked for, or empty
    bool lossy = false;   // and it keeps less of each sample: a warning, not a note
    std::string warning;  // --container at odds with OUT's extension, or empty
};

struct OutputRequest {
    int inputFormat;
    bool inputHasChannelMap;
    int channels;
    int sampleRate;
    std::string outputPath;                       // "-" for standard output
    bool outputIsStream;                          // "-", or a device, FIFO or socket
    std::optional<std::string> container;         // --container
    std::optional<RequestedFormat> sampleFormat;  // --format
};

// The container comes from --container, else OUT's extension, else (for
// standard output, devices and FIFOs, whose names tell nothing) IN's. The sample format is the one
// asked for, else IN's, mapped to the nearest the container holds. Throws a usage error for an
// unknown container and a file error for a combination nothing can write.
OutputFormatChoice ChooseOutputFormat(const OutputRequest& request);

// The names --container takes and extensions OUT may have, comma-separated.
std::string WritableContainers();

// Whether libsndfile writes a file of this format that reads back when it
// holds no frames (not FLAC, Opus or MP3, whose encoders write nothing
// readable then).
bool WritesEmptyFiles(int format);

// "WAV (Microsoft), 16 bit PCM" and the like.
std::string DescribeFormat(int format);

}  // namespace quenzel::cli
