// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/ogg_probe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quenzel::cli {

bool OggEndsProperly(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 27) return false;
    const off_t size = st.st_size;
    const off_t from = size > (1 << 17) ? size - (1 << 17) : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    if (::pread(fd, tail.data(), tail.size(), from) != static_cast<ssize_t>(tail.size()))
        return false;
    // Searches backwards, since 'OggS' may also turn up by chance inside a page's data or start a
    // page that was cut off. A match whose page does not fit in the tail is passed over for an
    // earlier one.
    for (std::size_t at = tail.rfind("OggS"); at != std::string::npos && at > 0;
         at = tail.rfind("OggS", at - 1)) {
        if (at + 27 > tail.size()) continue;
        // A page is 27 header bytes, one size byte per segment and the segments: sizes 255 and 10
        // give 27 + 2 + 265 = 294.
        const auto segments = static_cast<unsigned char>(tail[at + 26]);
        std::size_t length = 27 + segments;
        if (at + length > tail.size()) continue;
        for (std::size_t s = 0; s < segments; ++s)
            length += static_cast<unsigned char>(tail[at + 27 + s]);
        // The last whole page decides.
        if (at + length > tail.size()) continue;
        return (static_cast<unsigned char>(tail[at + 5]) & 4) != 0;
    }
    return false;
}

}  // namespace quenzel::cli
