// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the reader and the writer share: the bytes of a sample, the 32-bit
// containers' limit, and whether two paths are one file.
#include "sound/sound_file.h"

#include <sys/stat.h>

#include <cstdlib>

namespace quenzel::cli {

int BytesPerSample(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

int64_t ThirtyTwoBitLimit() {
    constexpr int64_t Limit = 0xFFFFFFFFLL;
    const char* text = std::getenv("QUENZEL_WAV_LIMIT_BYTES");
    if (text == nullptr || *text == '\0') return Limit;
    const long long value = std::atoll(text);
    return value > 0 && value < Limit ? value : Limit;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quenzel::cli
