// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/input_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sound/output_file.h"
#include "support/errors.h"
#include "support/interrupt.h"

namespace quenzel::cli {

int Spool(int fd, const std::string& head, const std::string& name) {
    const int spool = AnonymousTemporaryFile();
    const auto fail = [&](const std::string& what) {
        // Saved first, as close may change errno.
        const int error = errno;
        ::close(spool);
        return FileError(what + std::strerror(error));
    };
    std::string buffer = head;
    // The buffer starts out holding head, so the first pass writes those bytes before anything is
    // read. It is at least 64 KiB, and larger when head is.
    buffer.resize(std::max<std::size_t>(head.size(), 1 << 16));
    std::size_t filled = head.size();
    for (;;) {
        for (std::size_t done = 0; done < filled;) {
            const ssize_t w = ::write(spool, buffer.data() + done, filled - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) throw fail("cannot spool " + name + ": ");
            done += static_cast<std::size_t>(w);
        }
        if (interruptSignal != 0) {
            ::close(spool);
            throw Interrupted();
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            // Without this the next pass would write the last block a second time. Going round
            // again also reaches the signal check.
            filled = 0;
            continue;
        }
        if (n < 0) throw fail("cannot read " + name + ": ");
        if (n == 0) break;
        filled = static_cast<std::size_t>(n);
    }
    ::lseek(spool, 0, SEEK_SET);
    // The caller now owns the descriptor and must close it; on failure it was closed above.
    return spool;
}

}  // namespace quenzel::cli
