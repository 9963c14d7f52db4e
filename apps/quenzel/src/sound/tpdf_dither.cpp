// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/tpdf_dither.h"

#include <algorithm>

namespace quenzel::cli {

void TpdfDither::Fill(float* values, std::size_t count) {
    while (count > 0) {
        // Within one key: the lower half of the place does not wrap.
        const auto lower = static_cast<uint32_t>(count_);
        const uint64_t room = (uint64_t{1} << 32) - lower;
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, room));
        const uint32_t key = Key(count_ >> 32);
        for (std::size_t i = 0; i < n; ++i)
            values[i] = Value(key, lower + static_cast<uint32_t>(i));
        values += n;
        count -= n;
        count_ += n;
    }
}

}  // namespace quenzel::cli
