// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// libsndfile's virtual I/O callbacks for any class with Length, Seek, Read,
// Write and Tell: the user pointer is the object itself.
#pragma once

#include <sndfile.h>

namespace quenzel::cli {

template <class File>
SF_VIRTUAL_IO VirtualIoOf() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t { return static_cast<File*>(user)->Length(); };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        return static_cast<File*>(user)->Seek(offset, whence);
    };
    io.read = [](void* data, sf_count_t bytes, void* user) -> sf_count_t {
        return static_cast<File*>(user)->Read(data, bytes);
    };
    io.write = [](const void* data, sf_count_t bytes, void* user) -> sf_count_t {
        return static_cast<File*>(user)->Write(data, bytes);
    };
    io.tell = [](void* user) -> sf_count_t { return static_cast<File*>(user)->Tell(); };
    return io;
}

}  // namespace quenzel::cli
