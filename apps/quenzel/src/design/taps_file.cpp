// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/taps_file.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "support/file_names.h"

namespace quenzel::cli {

std::string TapsText(const std::vector<float>& taps) {
    std::string out;
    char text[32];
    for (const float v : taps) {
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same float, whatever the locale. It adds no terminator, so the end is taken from
        // result.ptr.
        const auto result = std::to_chars(text, text + sizeof text, v);
        out.append(text, result.ptr);
        out += '\n';
    }
    return out;
}

std::string TapsNpy(const std::vector<float>& taps) {
    // Format version 1.0: magic, version, header length, a Python dict
    // padded with spaces to a multiple of 64 bytes, then the data.
    std::string dict = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                       std::to_string(taps.size()) + ",), }";
    // Six bytes of magic, two of version, two of length. The 1 below is for the newline: 101 taps
    // give a 59-character dict, padded until the whole header is 128 bytes and the stored length
    // 118.
    const std::size_t prefix = 10;
    while ((prefix + dict.size() + 1) % 64 != 0) dict += ' ';
    dict += '\n';
    std::string out = "\x93NUMPY";
    out += '\x01';
    // Appended as a character, since a NUL inside a string literal would end it.
    out += '\x00';
    const auto length = static_cast<uint16_t>(dict.size());
    // The length is stored low byte first.
    out += static_cast<char>(length & 0xff);
    out += static_cast<char>(length >> 8);
    out += dict;
    for (const float v : taps) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // Shifting writes the low byte first on any host, as '<f4' declares.
        for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    return out;
}

std::string TapsFileFor(const std::filesystem::path& path, const std::vector<float>& taps) {
    return LowerExtension(path) == ".npy" ? TapsNpy(taps) : TapsText(taps);
}

}  // namespace quenzel::cli
