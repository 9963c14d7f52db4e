// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A value's bits as another type of the same size: std::bit_cast, which the
// C++ library of Debian's emscripten does not have yet.
#pragma once

#include <cstring>
#include <type_traits>

namespace quenzel {

template <class To, class From>
To BitPattern(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

}  // namespace quenzel
