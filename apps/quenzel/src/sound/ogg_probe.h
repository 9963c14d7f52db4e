// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Whether an Ogg file was written to its end. An Ogg stream ends with a
// page that says so (header type bit 2). A file cut short lacks it, and
// libsndfile cannot tell its length.
#pragma once

namespace quenzel::cli {

// Reads the last 128 KiB of `fd` with pread: its offset stays.
bool OggEndsProperly(int fd);

}  // namespace quenzel::cli
