// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/buffered_io.h"

#include <algorithm>
#include <cstring>

#include "sound/virtual_io.h"

namespace quenzel::cli {

// Starts where the file stands, which need not be 0. From then on the position is kept here, and
// the file itself is moved just before a transfer.
BufferedIo::BufferedIo(SoundIo& file) : file_(file) {
    position_ = file_.Tell();
    io_ = VirtualIoOf<BufferedIo>();
}

// Kept writes may reach past the end of the file, so they count towards the length.
int64_t BufferedIo::Length() {
    const int64_t length = file_.Length();
    if (length < 0) return length;
    return kept_.empty() ? length : std::max(length, keptAt_ + static_cast<int64_t>(kept_.size()));
}

int64_t BufferedIo::Seek(int64_t offset, int whence) {
    const int64_t target = whence == SEEK_CUR   ? position_ + offset
                           : whence == SEEK_END ? Length() + offset
                                                : offset;
    if (target < 0) return -1;
    position_ = target;
    return position_;
}

int64_t BufferedIo::WriteThrough(int64_t at, const char* data, int64_t bytes) {
    if (file_.Seek(at, SEEK_SET) != at) return 0;
    return file_.Write(data, bytes);
}

// The kept bytes are dropped even when the file refuses them, so a failed block is reported once
// and not tried again.
bool BufferedIo::Flush() {
    if (kept_.empty()) return true;
    const auto size = static_cast<int64_t>(kept_.size());
    const bool whole = WriteThrough(keptAt_, kept_.data(), size) == size;
    kept_.clear();
    return whole;
}

int64_t BufferedIo::Write(const void* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    read_.clear();
    const char* from = static_cast<const char*>(data);
    const bool follows =
        !kept_.empty() && position_ == keptAt_ + static_cast<int64_t>(kept_.size());
    // Kept bytes must form one unbroken run of at most 1 MB: with 1000000 kept, 100000 more would
    // pass 1048576, so the old ones go out first.
    if (!kept_.empty() && (!follows || static_cast<int64_t>(kept_.size()) + bytes > Block) &&
        !Flush())
        return 0;
    // kept_ is empty by now, since anything kept plus a block this large was over the limit and
    // flushed.
    if (bytes >= Block) {
        const int64_t written = WriteThrough(position_, from, bytes);
        position_ += written;
        return written;
    }
    if (kept_.empty()) {
        kept_.reserve(static_cast<std::size_t>(Block));
        keptAt_ = position_;
    }
    kept_.insert(kept_.end(), from, from + bytes);
    position_ += bytes;
    return bytes;
}

int64_t BufferedIo::Read(void* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    // Kept writes go out first, or the file would return the old bytes.
    if (!Flush()) return 0;
    char* to = static_cast<char*>(data);
    const auto end = readAt_ + static_cast<int64_t>(read_.size());
    // Only a request wholly inside the block is served from it; one that runs past its end is
    // fetched afresh from the current position.
    if (position_ >= readAt_ && position_ + bytes <= end) {
        std::memcpy(to, read_.data() + (position_ - readAt_), static_cast<std::size_t>(bytes));
        position_ += bytes;
        return bytes;
    }
    if (bytes >= Block) {
        read_.clear();
        if (file_.Seek(position_, SEEK_SET) != position_) return 0;
        const int64_t got = file_.Read(to, bytes);
        position_ += got;
        return got;
    }
    // The next block from here; a short one at the end of the file.
    read_.resize(static_cast<std::size_t>(Block));
    readAt_ = position_;
    if (file_.Seek(position_, SEEK_SET) != position_) {
        read_.clear();
        return 0;
    }
    const int64_t got = file_.Read(read_.data(), Block);
    // A failed read counts as an empty block, giving 0 bytes.
    read_.resize(static_cast<std::size_t>(std::max<int64_t>(got, 0)));
    const int64_t taken = std::min(bytes, static_cast<int64_t>(read_.size()));
    std::memcpy(to, read_.data(), static_cast<std::size_t>(taken));
    position_ += taken;
    return taken;
}

}  // namespace quenzel::cli
