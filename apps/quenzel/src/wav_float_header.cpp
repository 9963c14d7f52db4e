/*
 * Grows the fmt chunk of a float WAV file by two zero bytes, in place, with positioned reads and
 * writes that leave the descriptor's offset alone. It walks the chunks to fmt, checks size and
 * tag, shifts the rest of the file towards the end, then fills the gap and raises the two sizes
 * that cover it. A file that does not match returns true before the first write, so true does not
 * mean that something changed.
 */
#include "wav_float_header.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quenzel::cli {

namespace {

uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool ReadAt(int fd, void* data, std::size_t size, off_t at) {
    return ::pread(fd, data, size, at) == static_cast<ssize_t>(size);
}

bool WriteAt(int fd, const void* data, std::size_t size, off_t at) {
    return ::pwrite(fd, data, size, at) == static_cast<ssize_t>(size);
}

constexpr unsigned WaveFormatIeeeFloat = 3;
constexpr unsigned WaveFormatExtensible = 0xFFFE;

}  // namespace

bool AddFloatFmtExtension(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const off_t length = st.st_size;
    unsigned char riff[12];
    if (length < 12 || !ReadAt(fd, riff, sizeof riff, 0)) return false;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return true;

    // Find the fmt chunk.
    off_t at = 12;
    unsigned char header[8];
    for (;;) {
        if (at + 8 > length || !ReadAt(fd, header, sizeof header, at)) return true;
        if (std::memcmp(header, "fmt ", 4) == 0) break;
        // An odd-sized chunk is followed by a pad byte that its size leaves out: a size of 5 moves
        // on by 14.
        at += 8 + static_cast<off_t>(Le32(header + 4)) + (Le32(header + 4) & 1);
    }
    // A plain float fmt chunk (16 bytes, tag 3) gets its cbSize of 0; an
    // extensible one (40 bytes, tag 0xFFFE) with the float subformat two
    // bytes of padding after the extension, which sox looks for.
    const uint32_t size = Le32(header + 4);
    unsigned char fmt[40];
    if ((size != 16 && size != 40) || !ReadAt(fd, fmt, size, at + 8)) return true;
    const unsigned tag = fmt[0] | fmt[1] << 8;
    const bool plainFloat = size == 16 && tag == WaveFormatIeeeFloat;
    // The subformat GUID starts at byte 24 and its first two bytes hold the tag. The size test
    // comes first because a 16-byte chunk fills no more than that of `fmt`.
    const bool extensibleFloat = size == 40 && tag == WaveFormatExtensible &&
                                 (fmt[24] | fmt[25] << 8) == WaveFormatIeeeFloat;
    if (!plainFloat && !extensibleFloat) return true;

    // Move everything after the fmt chunk two bytes on, from the end back.
    const off_t tail = at + 8 + static_cast<off_t>(size);
    std::vector<unsigned char> buffer(1 << 16);
    // Source and target overlap, so a copy from the front would overwrite bytes not yet read. With
    // a length of 100000 and a tail at 36, the pieces are 34464 to 100000, then 36 to 34464.
    for (off_t end = length; end > tail;) {
        const off_t begin = end - static_cast<off_t>(buffer.size()) > tail
                                ? end - static_cast<off_t>(buffer.size())
                                : tail;
        const auto piece = static_cast<std::size_t>(end - begin);
        if (!ReadAt(fd, buffer.data(), piece, begin) || !WriteAt(fd, buffer.data(), piece, begin + 2))
            return false;
        end = begin;
    }
    const unsigned char zero[2] = {0, 0};
    PutLe32(header + 4, size + 2);
    // The RIFF size covers the fmt chunk too, so it grows by the same 2.
    PutLe32(riff + 4, Le32(riff + 4) + 2);
    return WriteAt(fd, zero, sizeof zero, tail) && WriteAt(fd, header, sizeof header, at) &&
           WriteAt(fd, riff, sizeof riff, 0);
}

}  // namespace quenzel::cli
