// The one module-wide filter record and the load-time initialisation.
#pragma once

#include <cstdint>
#include <vector>

#include "quenzel.h"

namespace quenzel {

inline constexpr int32_t HistoryCapacity = 65536;
// One block of up to 65536 samples plus 128 of headroom.
inline constexpr int32_t ScratchCapacity = 65664;

// The Kaiser shape parameter every designer is handed; the host cannot set it.
inline constexpr float KaiserBeta = 6.76f;

struct FilterState {
    const char* lastError;
    FilterParameters parameters;
    int32_t tapCount;
    int32_t bypass;
    std::vector<float> coefficients;
    alignas(64) float history[HistoryCapacity];
    alignas(64) float scratch[ScratchCapacity];
};

// Constant-initialised to all zero, so it is zero before any load-time code
// runs, whatever the order of static initialisation.
extern constinit FilterState filterState;

extern const char* const NoErrorMessage;

// The load-time default set: a 3 kHz rectangular-window lowpass at 44.1 kHz.
FilterParameters DefaultParameters() noexcept;

// Installs the default set and its 45-tap kernel. DllMain on Windows and a
// load-time constructor elsewhere call it once, before any export.
void InitialiseFilterState() noexcept;

}  // namespace quenzel
