// The host side of the four entry points of libquenzel.so. Everything the
// program filters goes through these, as in any other host.
#pragma once

#include <cstddef>

#include "quenzel.h"

namespace quenzel::cli {

// The parameter set the library holds: right after load, its defaults.
FilterParameters LibraryParameters();

// Hands `p` to the library: a valid set installs its kernel and clears the
// history, an invalid one turns bypass on.
void ConfigureLibrary(const FilterParameters& p);

// Filters `count` interleaved samples in place, continuing the stream. Very
// large blocks are handed over in pieces of whole frames, since the length
// crosses the boundary as a 32-bit byte count.
void FilterSamples(float* samples, std::size_t count, int channels);

}  // namespace quenzel::cli
