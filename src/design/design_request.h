// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The rules that turn a surface's design options into a design (see
// QuenzelDesignRequest in quenzel_engine.h): every surface resolves its
// options here, so that no two of them can disagree.
#pragma once

#include "design/float_array.h"
#include "quenzel_engine.h"

namespace quenzel {

struct Resolution {
    QuenzelStatus status = QUENZEL_OK;
    QuenzelField field = QUENZEL_FIELD_NONE;
    QuenzelDesign design{};
    // The linear-phase kernel of an accepted request (minimum phase is the
    // caller's next step).
    FloatArray kernel;
    bool accepted() const noexcept { return status == QUENZEL_OK; }
};

// Runs in whatever floating-point mode the caller set.
Resolution ResolveRequest(const QuenzelDesignRequest& request) noexcept;

// "fc1", … for a field; "" for none, nullptr out of range.
const char* FieldName(int field) noexcept;

}  // namespace quenzel
