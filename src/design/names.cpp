// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/names.h"

#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel {

namespace {

// Translates between the window and filter-type codes and their spellings, each code being the
// index of its name in a table. Both directions share templates that take the table by reference,
// so the bound they check is that table's own length.
constexpr const char* WindowNames[] = {"hamming", "hann", "blackman", "rectangular", "kaiser"};
constexpr const char* TypeNames[] = {"lowpass", "highpass", "bandpass", "bandstop"};

// A code is used directly as an index, so a renumbered enumeration would silently give wrong
// names; here it stops the build instead.
static_assert(sizeof WindowNames / sizeof WindowNames[0] == QUENZEL_WINDOW_COUNT && Hamming == 0 &&
              Hann == 1 && Blackman == 2 && Rectangular == 3 && Kaiser == 4);
static_assert(sizeof TypeNames / sizeof TypeNames[0] == QUENZEL_TYPE_COUNT && Lowpass == 0 &&
              Highpass == 1 && Bandpass == 2 && Bandstop == 3);

// ASCII only: the names are ASCII, and a locale must not change the answer.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const char* table, const char* given) {
    // A given name that is too short fails inside the loop, since its terminator matches no
    // letter: "han" against "hann" stops there, before anything past its end is read.
    for (; *table != '\0'; ++table, ++given)
        if (Lower(*given) != *table) return false;
    // The table's name may be only a prefix: "hanning" matches all of "hann" and is refused here.
    return *given == '\0';
}

template <int32_t Count>
const char* NameIn(const char* const (&names)[Count], int32_t code) {
    return code >= 0 && code < Count ? names[code] : nullptr;
}

template <int32_t Count>
int32_t CodeIn(const char* const (&names)[Count], const char* name) {
    if (name == nullptr) return -1;
    for (int32_t code = 0; code < Count; ++code)
        if (SameName(names[code], name)) return code;
    return -1;
}

}  // namespace

const char* WindowName(int32_t window) noexcept {
    return NameIn(WindowNames, window);
}

const char* TypeName(int32_t type) noexcept {
    return NameIn(TypeNames, type);
}

int32_t WindowFromName(const char* name) noexcept {
    return CodeIn(WindowNames, name);
}

int32_t TypeFromName(const char* name) noexcept {
    return CodeIn(TypeNames, name);
}

}  // namespace quenzel
