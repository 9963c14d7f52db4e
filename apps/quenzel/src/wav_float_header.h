// libsndfile writes the fmt chunk of an IEEE-float WAV file in 16 bytes, with
// no cbSize field; readers such as sox then warn that the header misses the
// extended part of the fmt chunk. This adds the field (cbSize = 0), as the
// format's definition has it for every non-PCM format tag. sox warns about a
// WAVE_FORMAT_EXTENSIBLE float file too, unless two more bytes follow the
// 22-byte extension: those are added as padding (the chunk size covers them,
// cbSize stays 22, and readers skip them).
#pragma once

namespace quenzel::cli {

// Rewrites the finished WAV file open read-write on `fd` in place when its
// fmt chunk is a float one as libsndfile writes it; leaves every other file
// alone.
// Returns false on a read or write error.
bool AddFloatFmtExtension(int fd);

}  // namespace quenzel::cli
