// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#pragma once

#include <cstring>
#include <type_traits>

namespace quenzel {

// std::bit_cast, which Debian's emscripten (its libc++) does not have yet:
// the same bits read as another type of the same size.
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

}  // namespace quenzel
