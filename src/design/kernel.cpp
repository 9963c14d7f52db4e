// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/kernel.h"

#include "design/sine_cosine.h"
#include "design/window.h"
#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// (Fc × 2π) / Fs: the product first, then the quotient.
float Angle(float Fc, float Fs) {
    return (Fc * TwoPi) / Fs;
}

// The skeleton all four designers share, over the N window values `w`
// already made. The per-type part supplies the windowed tap at offset
// n != 0, the windowed centre tap, and the term that tap M+k adds to the
// reference response.
template <class OffTap, class CentreTap, class ResponseTerm>
void DesignWindowedSinc(float Gain, int32_t N, const float* w, float* h, OffTap offTap,
                        CentreTap centreTap, ResponseTerm responseTerm) {
    const int32_t M = (N - 1) / 2;

    for (int32_t i = 0; i < N; ++i) {
        const int32_t n = i - M;
        h[i] = n == 0 ? centreTap(w[i]) : offTap(static_cast<float>(n), w[i]);
    }

    // One running sum from the centre rightwards; the left half is not read.
    float S = h[M];
    for (int32_t k = 1; k <= M; ++k) S = S + responseTerm(static_cast<float>(k), h[M + k]);

    const float scale = Gain / S;
    for (int32_t i = 0; i < N; ++i) h[i] = scale * h[i];
}

float DoubledTap(float, float tap) {
    return tap * 2.0f;
}

void LowpassTaps(const KernelShape& k, const float* w, float* h) {
    const float wc = Angle(k.fc1, k.fs);
    DesignWindowedSinc(
        k.gain, k.tapCount, w, h, [wc](float n, float v) { return (Sine(n * wc) / (n * Pi)) * v; },
        [wc](float v) { return (wc / Pi) * v; }, DoubledTap);
}

void HighpassTaps(const KernelShape& k, const float* w, float* h) {
    const float wc = Angle(k.fc1, k.fs);
    DesignWindowedSinc(
        k.gain, k.tapCount, w, h,
        [wc](float n, float v) { return -((Sine(n * wc) / (n * Pi)) * v); },
        [wc](float v) { return (1.0f - wc / Pi) * v; },
        // cos(k × 3.1415927) is not ±1 for large k; it is used as it comes.
        [](float kf, float tap) { return (tap * 2.0f) * Cosine(kf * Pi); });
}

void BandpassTaps(const KernelShape& k, const float* w, float* h) {
    const float w1 = Angle(k.fc1, k.fs);
    const float w2 = Angle(k.fc2, k.fs);
    const float sigma = w2 + w1;
    DesignWindowedSinc(
        k.gain, k.tapCount, w, h,
        [w1, w2](float n, float v) { return ((Sine(n * w2) - Sine(n * w1)) / (n * Pi)) * v; },
        [w1, w2](float v) { return ((w2 - w1) / Pi) * v; },
        // k·σ first, then halved: k times the band-centre angle.
        [sigma](float kf, float tap) { return (tap * 2.0f) * Cosine((kf * sigma) * 0.5f); });
}

void BandstopTaps(const KernelShape& k, const float* w, float* h) {
    const float w1 = Angle(k.fc1, k.fs);
    const float w2 = Angle(k.fc2, k.fs);
    DesignWindowedSinc(
        k.gain, k.tapCount, w, h,
        [w1, w2](float n, float v) { return ((Sine(n * w1) - Sine(n * w2)) / (n * Pi)) * v; },
        // The unit impulse minus the windowed bandpass: the 1 is added after
        // the window product.
        [w1, w2](float v) { return ((w1 - w2) / Pi) * v + 1.0f; }, DoubledTap);
}

// The taps of `shape` from its N window values; false, with nothing
// written, when filterType is not a FilterType. The switch names each type:
// a new one is its last case.
static_assert(Bandstop == QUENZEL_TYPE_COUNT - 1, "a designer for every filter type");
bool WindowedTaps(const KernelShape& shape, const float* window, float* taps) {
    switch (static_cast<FilterType>(shape.filterType)) {
    case Lowpass: LowpassTaps(shape, window, taps); return true;
    case Highpass: HighpassTaps(shape, window, taps); return true;
    case Bandpass: BandpassTaps(shape, window, taps); return true;
    case Bandstop: BandstopTaps(shape, window, taps); return true;
    }
    return false;
}

bool IsFilterType(int32_t filterType) {
    return static_cast<uint32_t>(filterType) < static_cast<uint32_t>(QUENZEL_TYPE_COUNT);
}

}  // namespace

FloatArray DesignKernel(const KernelShape& shape) {
    if (!IsFilterType(shape.filterType) || shape.tapCount < 1) return FloatArray{};
    FloatArray h = FloatArray::Zeros(static_cast<std::size_t>(shape.tapCount));
    if (h.empty()) return h;
    // Released on return, whichever way the design ends.
    const FloatArray w = MakeWindow(shape.windowType, shape.tapCount, shape.beta);
    if (w.empty()) return FloatArray{};
    WindowedTaps(shape, w.data(), h.data());
    return h;
}

bool DesignKernelInto(const KernelShape& shape, float* taps, float* window) {
    if (!IsFilterType(shape.filterType)) return false;
    FillWindow(shape.windowType, shape.tapCount, shape.beta, window);
    return WindowedTaps(shape, window, taps);
}

FloatArray DesignLowpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType,
                         float beta) {
    const int32_t N = ComputeTapCount(Fs, dF, WindowType);
    return DesignKernel({Lowpass, Gain, Fs, Fc1, 0.0f, WindowType, N, beta});
}

FloatArray DesignHighpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType,
                          float beta) {
    const int32_t N = ComputeTapCount(Fs, dF, WindowType);
    return DesignKernel({Highpass, Gain, Fs, Fc1, 0.0f, WindowType, N, beta});
}

FloatArray DesignBandpass(float Gain, float Fs, float Fc1, float Fc2, float dF, int32_t WindowType,
                          float beta) {
    const int32_t N = ComputeTapCount(Fs, dF, WindowType);
    return DesignKernel({Bandpass, Gain, Fs, Fc1, Fc2, WindowType, N, beta});
}

FloatArray DesignBandstop(float Gain, float Fs, float Fc1, float Fc2, float dF, int32_t WindowType,
                          float beta) {
    const int32_t N = ComputeTapCount(Fs, dF, WindowType);
    return DesignKernel({Bandstop, Gain, Fs, Fc1, Fc2, WindowType, N, beta});
}

}  // namespace quenzel
