// What a parameter set becomes inside the library, seen from outside: the
// library's own verdict and, for an accepted set, its kernel.
#pragma once

#include <cstdint>
#include <vector>

#include "quenzel.h"

namespace quenzel::cli {

struct DesignInspection {
    // The library's message for a rejected set; nullptr when accepted.
    const char* rejection = nullptr;
    // The kernel the library installs for an accepted set; empty otherwise.
    std::vector<float> kernel;

    bool accepted() const { return rejection == nullptr; }
    int32_t taps() const { return static_cast<int32_t>(kernel.size()); }
    // Frames by which the output trails the input: the centre tap.
    int32_t latency() const { return accepted() ? (taps() - 1) / 2 : 0; }
};

// The same checks and designer fnFiltersSetParameters runs on `p`. Changes
// nothing in libquenzel.so.
DesignInspection InspectDesign(const FilterParameters& p);

}  // namespace quenzel::cli
