// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The four windowed-sinc designers. Pure functions of their arguments: they
// check nothing, and report running out of memory with an empty result.
#pragma once

#include <cstdint>

#include "design/float_array.h"

namespace quenzel {

// Each returns N = ComputeTapCount(Fs, dF, WindowType) odd-length taps,
// element i at offset i - (N-1)/2 from the centre, scaled so that the
// zero-phase response at the type's reference frequency equals Gain:
// DC (lowpass, bandstop), Nyquist (highpass), band centre (bandpass). The
// judge designs every set given by dF through these.
FloatArray DesignLowpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType, float beta);
FloatArray DesignHighpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType,
                          float beta);
FloatArray DesignBandpass(float Gain, float Fs, float Fc1, float Fc2, float dF, int32_t WindowType,
                          float beta);
FloatArray DesignBandstop(float Gain, float Fs, float Fc1, float Fc2, float dF, int32_t WindowType,
                          float beta);

// The same kernels for an odd tap count N ≥ 1 given by the caller instead
// of one estimated from dF (file work, where the user picks N and β).
struct KernelShape {
    int32_t filterType;  // a FilterType
    float gain;
    float fs;
    float fc1;
    float fc2;           // band types only
    int32_t windowType;  // a WindowType
    int32_t tapCount;
    float beta;
};
FloatArray DesignKernel(const KernelShape& shape);

// The same design into the caller's storage, allocating nothing: writes
// shape.tapCount >= 1 taps to `taps`, using as many floats at `window` as
// working space. False, with nothing written, when filterType is not a
// FilterType.
bool DesignKernelInto(const KernelShape& shape, float* taps, float* window);

}  // namespace quenzel
