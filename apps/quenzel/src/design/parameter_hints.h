// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the program adds to the library's verdict: for a rejected set, one
// line naming the value, where it came from and the bound in numbers; for an
// accepted set that does nothing useful, a warning.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/filter_design.h"
#include "design/filter_options.h"
#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel::cli {

// The line that follows the library's message for `p`, refused with `status`.
std::string RejectionHint(QuenzelStatus status, const FilterParameters& p,
                          const FilterOptions& options, const StreamOrigin& stream,
                          const DesignPlan& plan);

// Warnings for an accepted set whose filter passes or stops everything, or
// is a pure gain.
std::vector<std::string> UselessFilterWarnings(const FilterParameters& p,
                                               const FilterOptions& options,
                                               const StreamOrigin& stream);

// A warning when the accepted `design` of --atten stops less than was asked
// by more than Kaiser's formulas miss by: single-precision taps go no deeper
// than about 120 dB, whatever beta.
std::optional<std::string> AttenuationShortfall(const FilterParameters& p,
                                                const FilterDesign& design, const DesignPlan& plan);

}  // namespace quenzel::cli
