// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// libsndfile's virtual I/O over a file descriptor, so that every failure of
// the system is kept (errno, first one wins) and checked when the file is
// finished. libsndfile itself ignores many of them: a failed seek, a short
// write while an encoder flushes at close.
//
//   Seekable   a regular file, from the descriptor's offset at the start on.
//   StreamIn   a pipe, FIFO or device read forward only, its first bytes
//              kept so that a header may be read twice.
//   StreamOut  one written forward only: a seek is refused and recorded as
//              an error rather than let a header be rewritten at the end.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quenzel::cli {

class SoundIo {
public:
    enum class Kind { Seekable, StreamIn, StreamOut };
    // `fd` is not closed here. `head` holds bytes already read from a stream,
    // which come first.
    SoundIo(int fd, Kind kind, std::string head = {});
    SoundIo(const SoundIo&) = delete;
    SoundIo& operator=(const SoundIo&) = delete;

    SF_VIRTUAL_IO* callbacks();
    Kind kind() const { return kind_; }
    // The first errno seen, 0 when none.
    int error() const { return error_; }
    // "No space left on device", or "" when all went well.
    std::string ErrorText() const;
    // Bytes written at the furthest.
    int64_t extent() const { return extent_; }
    // Refuse to write past `bytes` (a container whose sizes have 32 bits):
    // such a write fails with EFBIG.
    void LimitTo(int64_t bytes) { limit_ = bytes; }
    // A stream read hands back what has come, as soon as it is a whole
    // number of `bytes` (a frame), rather than wait for all that was asked:
    // a slow producer's first frames go on at once.
    void ReturnPartialFrames(int64_t bytes) { granule_ = bytes; }

    // The callbacks' work.
    int64_t Length();
    int64_t Seek(int64_t offset, int whence);
    int64_t Read(void* data, int64_t bytes);
    int64_t Write(const void* data, int64_t bytes);
    int64_t Tell() const { return position_; }

private:
    void Fail(int error);
    int64_t ReadStream(char* data, int64_t bytes);

    int fd_;
    Kind kind_;
    int64_t base_ = 0;      // the descriptor's offset at the start
    int64_t position_ = 0;  // relative to base_
    int64_t extent_ = 0;
    int64_t limit_ = INT64_MAX;
    int error_ = 0;
    bool ended_ = false;  // a stream's end was read
    // A stream's first bytes, kept so that a header can be read again.
    std::string head_;
    int64_t streamed_ = 0;  // bytes taken from the descriptor, head included
    int64_t granule_ = 0;
    SF_VIRTUAL_IO io_{};
};

// Reads up to `bytes` from `fd` (fewer only at the end); -1 with errno set on
// failure.
int64_t ReadFully(int fd, char* data, int64_t bytes);

}  // namespace quenzel::cli
