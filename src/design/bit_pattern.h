// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A float's or double's bits as an unsigned integer of its size, and back.
// Not std::bit_cast: the standard library of the web build's compiler
// (Debian's emscripten) does not have it.
#pragma once

#include <cstring>

namespace quenzel {

template <class To, class From>
To BitPattern(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "the same size both ways");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace quenzel
