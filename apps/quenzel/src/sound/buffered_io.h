// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Large reads and writes between libsndfile and a seekable SoundIo.
// libsndfile moves most formats through its own buffer of a few KB, which
// would be one system call each; this gathers them into blocks of 1 MB.
// Writes are kept until a write elsewhere, a read or Flush(): the owner
// flushes before it looks at the file's error, and the error of a kept
// write shows there, as SoundIo keeps it.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

#include "sound/sound_io.h"

namespace quenzel::cli {

class BufferedIo {
public:
    explicit BufferedIo(SoundIo& file);
    BufferedIo(const BufferedIo&) = delete;
    BufferedIo& operator=(const BufferedIo&) = delete;

    SF_VIRTUAL_IO* callbacks() { return &io_; }

    int64_t Length();
    int64_t Seek(int64_t offset, int whence);
    int64_t Read(void* data, int64_t bytes);
    int64_t Write(const void* data, int64_t bytes);
    int64_t Tell() const { return position_; }
    // Writes what is kept; false when the file refused it (SoundIo says why).
    bool Flush();

private:
    static constexpr int64_t Block = int64_t{1} << 20;

    int64_t WriteThrough(int64_t at, const char* data, int64_t bytes);

    SoundIo& file_;
    int64_t position_ = 0;
    std::vector<char> kept_;  // writes not yet made, from keptAt_ on
    int64_t keptAt_ = 0;
    std::vector<char> read_;  // the file's bytes from readAt_ on
    int64_t readAt_ = 0;
    SF_VIRTUAL_IO io_{};
};

}  // namespace quenzel::cli
