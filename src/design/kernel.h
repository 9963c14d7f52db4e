// The four windowed-sinc designers. Pure functions of their arguments: they
// check nothing, and an allocation failure reaches the caller after they have
// released what they held.
#pragma once

#include <cstdint>
#include <vector>

namespace quenzel {

// Each returns N = ComputeTapCount(Fs, dF, WindowType) odd-length taps,
// element i at offset i - (N-1)/2 from the centre, scaled so that the
// zero-phase response at the type's reference frequency equals Gain:
// DC (lowpass, bandstop), Nyquist (highpass), band centre (bandpass).
std::vector<float> DesignLowpass(float Gain, float Fs, float Fc1, float dF,
                                 int32_t WindowType, float beta);
std::vector<float> DesignHighpass(float Gain, float Fs, float Fc1, float dF,
                                  int32_t WindowType, float beta);
std::vector<float> DesignBandpass(float Gain, float Fs, float Fc1, float Fc2,
                                  float dF, int32_t WindowType, float beta);
std::vector<float> DesignBandstop(float Gain, float Fs, float Fc1, float Fc2,
                                  float dF, int32_t WindowType, float beta);

}  // namespace quenzel
