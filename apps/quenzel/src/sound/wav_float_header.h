// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// libsndfile writes the fmt chunk of an IEEE-float WAV file in 16 bytes, with
// no cbSize field; readers such as sox then warn that the header misses the
// extended part of the fmt chunk. The format's definition gives every
// non-PCM format tag the field (cbSize = 0). sox warns about a
// WAVE_FORMAT_EXTENSIBLE float file too, unless two more bytes follow the
// 22-byte extension: those are added as padding (the chunk size covers them,
// cbSize stays 22, and readers skip them).
//
// FloatFmtSplice sits between libsndfile and the file and adds the two bytes
// as the header goes out, each time libsndfile writes it, so that the file is
// right the first time: nothing is moved afterwards. Everything after the
// fmt chunk lies two bytes further on than libsndfile thinks; its offsets
// are translated. The PEAK chunk's timestamp is cleared on the way, so that
// the same sound gives the same file. Any other file passes through untouched.
#pragma once

#include <sndfile.h>

#include <cstdint>

#include "sound/buffered_io.h"

namespace quenzel::cli {

class FloatFmtSplice {
public:
    explicit FloatFmtSplice(BufferedIo& file);
    FloatFmtSplice(const FloatFmtSplice&) = delete;
    FloatFmtSplice& operator=(const FloatFmtSplice&) = delete;

    SF_VIRTUAL_IO* callbacks() { return &io_; }

    // The callbacks' work, in libsndfile's offsets.
    int64_t Length();
    int64_t Seek(int64_t offset, int whence);
    int64_t Read(void* data, int64_t bytes);
    int64_t Write(const void* data, int64_t bytes);
    int64_t Tell() const { return position_; }
    // A header this cannot splice (the fmt chunk moved past where the
    // samples begin): the file is not what libsndfile meant.
    bool failed() const { return failed_; }

private:
    // Where libsndfile's offset `at` lies in the file.
    int64_t Real(int64_t at) const { return split_ >= 0 && at >= split_ ? at + 2 : at; }
    int64_t WriteHeader(const char* data, int64_t bytes, int64_t split);
    int64_t WriteAt(int64_t real, const char* data, int64_t bytes);

    BufferedIo& file_;
    int64_t position_ = 0;
    // The end of a float fmt chunk, where the two bytes go; -1 for none.
    int64_t split_ = -1;
    bool failed_ = false;
    SF_VIRTUAL_IO io_{};
};

// The end of the float fmt chunk in a WAV or RF64 header that begins at
// `header`, or -1 when it has none (not WAV, PCM, or cut short).
int64_t FloatFmtEnd(const unsigned char* header, int64_t bytes);

}  // namespace quenzel::cli
