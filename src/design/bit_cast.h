// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// std::bit_cast for every toolchain the library is built with: the
// emscripten of Debian ships a libc++ without it, but its compiler, like
// GCC and Clang everywhere, has the builtin std::bit_cast is made of.
#pragma once

namespace quenzel {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
    return __builtin_bit_cast(To, from);
}

}  // namespace quenzel
