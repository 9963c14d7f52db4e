// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/sound_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sound/virtual_io.h"
#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

// Enough for any header libsndfile reads twice.
constexpr std::size_t KeptHead = std::size_t{1} << 20;

}  // namespace

// One read on a pipe may bring less than was asked for, hence the loop. A count below `bytes`
// therefore means the end of input, which ReadStream relies on to set ended_. An error gives -1
// even when earlier passes had already taken bytes.
int64_t ReadFully(int fd, char* data, int64_t bytes) {
    int64_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::read(fd, data + done, static_cast<std::size_t>(bytes - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

SoundIo::SoundIo(int fd, Kind kind, std::string head)
    : fd_(fd), kind_(kind), head_(std::move(head)) {
    // The head's bytes have already left the descriptor, so they count as streamed, while
    // position_ stays 0 and the first reads are served from the head.
    streamed_ = static_cast<int64_t>(head_.size());
    if (kind_ == Kind::Seekable) {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        base_ = at > 0 ? at : 0;
    }
    io_ = VirtualIoOf<SoundIo>();
}

SF_VIRTUAL_IO* SoundIo::callbacks() {
    return &io_;
}

void SoundIo::Fail(int error) {
    // A cause of 0 becomes EIO, since an error_ of 0 would read as no failure at all.
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string SoundIo::ErrorText() const {
    if (error_ == 0) return "";
    if (error_ == ESPIPE) return "the output cannot seek, which this container needs";
    if (error_ == EFBIG) return "the container's 32-bit sizes cannot hold more than 4 GiB";
    return std::strerror(error_);
}

int64_t SoundIo::Length() {
    // Until its end is read, a stream's length is unknown and a huge one is given; half of
    // INT64_MAX leaves room to add an offset without overflow.
    if (kind_ == Kind::StreamIn) return ended_ ? streamed_ : INT64_MAX / 2;
    if (kind_ == Kind::StreamOut) return extent_;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        Fail(errno);
        return -1;
    }
    // With the descriptor at 200 in a file of 1000 bytes, the length is 800.
    return std::max<int64_t>(0, st.st_size - base_);
}

// For a regular file only position_ moves, as Read and Write hand it to pread and pwrite. A seek
// refused through Fail also stops every later Write.
int64_t SoundIo::Seek(int64_t offset, int whence) {
    int64_t target = offset;
    if (whence == SEEK_CUR) target = position_ + offset;
    if (whence == SEEK_END) {
        if (kind_ == Kind::StreamIn && !ended_) {
            Fail(ESPIPE);
            return -1;
        }
        target = Length() + offset;
    }
    if (target < 0) {
        Fail(EINVAL);
        return -1;
    }
    if (kind_ == Kind::StreamOut && target != position_) {
        // A header rewritten at the end of a stream would damage it.
        Fail(ESPIPE);
        return -1;
    }
    if (kind_ == Kind::StreamIn && target != position_) {
        // Bytes past the kept head are gone once read. With a 1 MiB head and 3 MiB streamed, a
        // seek to 2 MiB is refused, one to 512 KiB is served from the head, and one to 4 MiB reads
        // and drops 1 MiB.
        if (target < streamed_ && target >= static_cast<int64_t>(head_.size())) {
            Fail(ESPIPE);
            return -1;
        }
        // Forward past what was read: read and drop.
        while (streamed_ < target) {
            char sink[1 << 14];
            const int64_t want =
                std::min<int64_t>(static_cast<int64_t>(sizeof sink), target - streamed_);
            // Starting at streamed_ keeps ReadStream from serving the head again, so that each
            // pass takes new bytes from the descriptor.
            position_ = streamed_;
            const int64_t got = ReadStream(sink, want);
            if (got <= 0) return -1;
        }
    }
    position_ = target;
    return position_;
}

int64_t SoundIo::ReadStream(char* data, int64_t bytes) {
    int64_t done = 0;
    // From the kept head first.
    if (position_ < static_cast<int64_t>(head_.size())) {
        done = std::min<int64_t>(bytes, static_cast<int64_t>(head_.size()) - position_);
        std::memcpy(data, head_.data() + position_, static_cast<std::size_t>(done));
        position_ += done;
    }
    // What the head can serve in full never touches the descriptor, so reading a header again
    // cannot block.
    if (done == bytes || ended_) return done;
    // A pipe may keep us waiting: Ctrl-C then ends the run at once (OUT is
    // still an unnamed temporary, or a stream).
    if (interruptSignal != 0) {
        Fail(EINTR);
        return done > 0 ? done : -1;
    }
    const ExitOnInterrupt waiting(false);
    int64_t got = 0;
    if (granule_ > 0 && done == 0) {
        // What has come, completed to a whole frame.
        ssize_t n;
        do {
            n = ::read(fd_, data, static_cast<std::size_t>(bytes));
        } while (n < 0 && errno == EINTR);
        got = n;
        if (n > 0) {
            // With granule_ 4, streamed_ 44 and 10 bytes come, 54 % 4 leaves 2, so 2 more are
            // waited for and 12 go back. The room left in `data` caps the extra.
            const int64_t partial = (streamed_ + n) % granule_;
            const int64_t more =
                partial == 0 ? 0 : std::min<int64_t>(granule_ - partial, bytes - n);
            const int64_t rest = more > 0 ? ReadFully(fd_, data + n, more) : 0;
            got = rest < 0 ? -1 : n + rest;
            if (rest >= 0 && rest < more) ended_ = true;
        } else if (n == 0) {
            ended_ = true;
        }
    } else {
        got = ReadFully(fd_, data + done, bytes - done);
        if (got >= 0 && got < bytes - done) ended_ = true;
    }
    if (got < 0) {
        Fail(errno);
        return done > 0 ? done : -1;
    }
    // The head grows only while it holds everything streamed, which keeps it an unbroken start of
    // the stream. At 1,048,000 bytes kept, a read of 4096 adds the 576 that still fit; after that
    // it stays as it is.
    if (static_cast<int64_t>(head_.size()) == streamed_ && head_.size() < KeptHead)
        head_.append(data + done, static_cast<std::size_t>(std::min<int64_t>(
                                      got, static_cast<int64_t>(KeptHead - head_.size()))));
    streamed_ += got;
    position_ += got;
    return done + got;
}

int64_t SoundIo::Read(void* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    if (kind_ == Kind::StreamIn) {
        const int64_t got = ReadStream(static_cast<char*>(data), bytes);
        // libsndfile sees a failure as the end of the data; the cause stays in error_ for whoever
        // asks later.
        return got < 0 ? 0 : got;
    }
    int64_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(data) + done,
                                  static_cast<std::size_t>(bytes - done), base_ + position_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Fail(errno);
            break;
        }
        if (n == 0) break;
        done += n;
        position_ += n;
    }
    return done;
}

int64_t SoundIo::Write(const void* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    if (error_ != 0) return 0;
    // A write that would cross the limit is refused whole: at position 90 with a limit of 100, 10
    // bytes pass and 11 write nothing.
    if (position_ + bytes > limit_) {
        Fail(EFBIG);
        return 0;
    }
    const char* from = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < bytes) {
        const auto size = static_cast<std::size_t>(bytes - done);
        const ssize_t n = kind_ == Kind::StreamOut
                              ? ::write(fd_, from + done, size)
                              : ::pwrite(fd_, from + done, size, base_ + position_);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure too, or the loop could spin without progress.
        if (n <= 0) {
            Fail(n < 0 ? errno : EIO);
            break;
        }
        done += n;
        position_ += n;
    }
    // Rewriting a header moves position_ back, so the furthest point is kept apart from it.
    extent_ = std::max(extent_, position_);
    return done;
}

}  // namespace quenzel::cli
