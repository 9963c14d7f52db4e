// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// std::bit_cast, which the libc++ of Debian's emscripten lacks; the
// compiler builtin behind it is in GCC, Clang and MinGW alike.
#pragma once

namespace quenzel {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

}  // namespace quenzel
