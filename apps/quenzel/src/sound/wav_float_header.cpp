// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/wav_float_header.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "sound/virtual_io.h"

namespace quenzel::cli {

namespace {

// Assembled byte by byte, so the result is the same on a machine of either byte order and p needs
// no alignment.
uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 64-bit sum carries across all eight bytes: adding 2 to 0xFFFFFFFF gives 0x100000001.
void AddToLe64(unsigned char* p, uint64_t v) {
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x |= uint64_t{p[i]} << (8 * i);
    x += v;
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(x >> (8 * i));
}

constexpr unsigned WaveFormatIeeeFloat = 3;
constexpr unsigned WaveFormatExtensible = 0xFFFE;
constexpr uint32_t SizeInDs64 = 0xFFFFFFFF;

}  // namespace

// Walks the chunks from offset 12, just past the RIFF or RF64 id, the size and "WAVE". With a
// 16-byte fmt chunk first, the result is 12 + 8 + 16 = 36; with a 40-byte one it is 60.
int64_t FloatFmtEnd(const unsigned char* h, int64_t bytes) {
    if (bytes < 12 || (std::memcmp(h, "RIFF", 4) != 0 && std::memcmp(h, "RF64", 4) != 0) ||
        std::memcmp(h + 8, "WAVE", 4) != 0)
        return -1;
    for (int64_t at = 12; at + 8 <= bytes;) {
        const uint32_t size = Le32(h + at + 4);
        if (std::memcmp(h + at, "fmt ", 4) != 0) {
            // Chunks are padded to an even length that their size field leaves out: a size of 5
            // takes 8 + 5 + 1 = 14 bytes.
            at += 8 + int64_t{size} + (size & 1);
            continue;
        }
        // The second test keeps the reads of fmt below inside the buffer. A fmt chunk of 18 bytes,
        // which already has its cbSize, gives -1 here and is left alone.
        if ((size != 16 && size != 40) || at + 8 + size > bytes) return -1;
        const unsigned char* fmt = h + at + 8;
        const unsigned tag = fmt[0] | fmt[1] << 8;
        const bool plainFloat = size == 16 && tag == WaveFormatIeeeFloat;
        // The extensible tag says nothing of the sample type; that is in the first two bytes of
        // the sub-format GUID, 24 bytes into the chunk.
        const bool extensibleFloat = size == 40 && tag == WaveFormatExtensible &&
                                     (fmt[24] | fmt[25] << 8) == WaveFormatIeeeFloat;
        return plainFloat || extensibleFloat ? at + 8 + size : -1;
    }
    return -1;
}

FloatFmtSplice::FloatFmtSplice(BufferedIo& file) : file_(file) {
    io_ = VirtualIoOf<FloatFmtSplice>();
}

// The two added bytes are hidden from libsndfile: with the split at 36, a file of 46 bytes is
// reported as 44.
int64_t FloatFmtSplice::Length() {
    const int64_t length = file_.Length();
    return split_ >= 0 && length > split_ ? length - 2 : length;
}

// Moves only position_, which is in libsndfile's offsets; Read and WriteAt seek the file itself
// before each transfer. A negative target returns -1 and leaves the position as it was.
int64_t FloatFmtSplice::Seek(int64_t offset, int whence) {
    const int64_t target = whence == SEEK_CUR   ? position_ + offset
                           : whence == SEEK_END ? Length() + offset
                                                : offset;
    if (target < 0) return -1;
    position_ = target;
    return position_;
}

int64_t FloatFmtSplice::WriteAt(int64_t real, const char* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    if (file_.Seek(real, SEEK_SET) != real) return 0;
    return file_.Write(data, bytes);
}

int64_t FloatFmtSplice::Read(void* data, int64_t bytes) {
    char* to = static_cast<char*>(data);
    int64_t done = 0;
    // Below the split, then beyond it, skipping the two bytes.
    if (split_ >= 0 && position_ < split_ && position_ + bytes > split_) {
        // With the split at 36, a read of 20 bytes at 30 takes 6 bytes from 30 and then 14 from
        // 38.
        const int64_t first = split_ - position_;
        if (file_.Seek(position_, SEEK_SET) != position_) return 0;
        done = file_.Read(to, first);
        position_ += done;
        // Going on after a short first part would leave a hole in the caller's buffer.
        if (done < first) return done;
    }
    if (file_.Seek(Real(position_), SEEK_SET) != Real(position_)) return done;
    const int64_t got = file_.Read(to + done, bytes - done);
    position_ += got;
    return done + got;
}

// `split` must be what FloatFmtEnd returned for these same bytes: the search for the fmt chunk
// below has no bound of its own. Returns `bytes`, without the two added, since libsndfile compares
// the count with what it asked for; 0 if any piece falls short.
int64_t FloatFmtSplice::WriteHeader(const char* data, int64_t bytes, int64_t split) {
    // The header with its sizes two bytes larger: the fmt chunk's, the RIFF
    // chunk's, or for RF64 the 64-bit one in ds64.
    std::vector<unsigned char> header(data, data + bytes);
    int64_t at = 12;
    while (std::memcmp(header.data() + at, "fmt ", 4) != 0) {
        const uint32_t size = Le32(header.data() + at + 4);
        at += 8 + int64_t{size} + (size & 1);
    }
    // The PEAK chunk's time of writing would make two runs on the same
    // sound differ: it is left 0, "not given".
    for (int64_t chunk = 12; chunk + 16 <= bytes;) {
        const uint32_t size = Le32(header.data() + chunk + 4);
        if (std::memcmp(header.data() + chunk, "PEAK", 4) == 0) {
            // The timestamp follows the 8-byte chunk header and the 4-byte version, and ends at
            // chunk + 16, which the loop's condition keeps within the header.
            PutLe32(header.data() + chunk + 12, 0);
            break;
        }
        chunk += 8 + int64_t{size} + (size & 1);
    }
    // 16 becomes 18, or 40 becomes 42.
    PutLe32(header.data() + at + 4, Le32(header.data() + at + 4) + 2);
    if (const uint32_t riff = Le32(header.data() + 4); riff != SizeInDs64)
        PutLe32(header.data() + 4, riff + 2);
    else if (bytes >= 28 && std::memcmp(header.data() + 12, "ds64", 4) == 0)
        AddToLe64(header.data() + 20, 2);
    const auto* bytesOut = reinterpret_cast<const char*>(header.data());
    const char zero[2] = {0, 0};
    // When the header ends at the split the last piece is empty, and WriteAt's 0 equals the 0
    // expected.
    if (WriteAt(0, bytesOut, split) != split || WriteAt(split, zero, 2) != 2 ||
        WriteAt(split + 2, bytesOut + split, bytes - split) != bytes - split)
        return 0;
    return bytes;
}

// A write at 0 that holds a float fmt chunk sets the split and goes through WriteHeader; any other
// write is only translated, or passes unchanged while split_ is -1.
int64_t FloatFmtSplice::Write(const void* data, int64_t bytes) {
    if (bytes <= 0) return 0;
    const char* from = static_cast<const char*>(data);
    if (position_ == 0) {
        // libsndfile writes its whole header in one piece from the start,
        // the first time and again when it finishes the file.
        const int64_t split = FloatFmtEnd(reinterpret_cast<const unsigned char*>(from), bytes);
        // The fmt chunk may move within the header (RF64's ds64 becoming a
        // shorter JUNK chunk): what lies beyond the header stays where it is.
        if (split >= 0 && split_ >= 0 && split != split_ && bytes < std::max(split, split_)) {
            failed_ = true;
            return 0;
        }
        if (split >= 0) {
            split_ = split;
            const int64_t written = WriteHeader(from, bytes, split);
            position_ += written;
            return written;
        }
    }
    int64_t done = 0;
    // Cut in two at the split as in Read, so that the two added bytes are not overwritten.
    if (split_ >= 0 && position_ < split_ && position_ + bytes > split_) {
        const int64_t first = split_ - position_;
        done = WriteAt(position_, from, first);
        position_ += done;
        if (done < first) return done;
    }
    const int64_t written = WriteAt(Real(position_), from + done, bytes - done);
    position_ += written;
    return done + written;
}

}  // namespace quenzel::cli
