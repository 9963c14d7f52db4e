/*
 * Passes parameter sets and samples to the library functions that take no filter handle.
 */
#include "library_host.h"

#include <algorithm>
#include <cstdint>

namespace quenzel::cli {

FilterParameters LibraryParameters() {
    FilterParameters p{};
    fnFiltersGetParameters(&p);
    return p;
}

void ConfigureLibrary(const FilterParameters& p) {
    fnFiltersSetParameters(&p);
}

void FilterSamples(float* samples, std::size_t count, int channels) {
    const std::size_t frame = static_cast<std::size_t>(std::max(channels, 1));
    // The callback takes a 32-bit byte count, so a long buffer goes in pieces. Each piece holds
    // whole frames to keep the channels in step: for two channels, 1073741823 samples are cut to
    // 1073741822.
    const std::size_t largest = (UINT32_MAX / sizeof(float)) / frame * frame;
    while (count > 0) {
        const std::size_t piece = std::min(count, largest);
        fnApplyFilterCallback(samples, static_cast<uint32_t>(piece * sizeof(float)));
        samples += piece;
        count -= piece;
    }
}

}  // namespace quenzel::cli
