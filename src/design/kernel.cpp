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

// The caller's storage for one design of N taps: the taps, and the window
// as working space.
struct Storage {
    float* taps;
    float* window;
};

// The skeleton all four designers share. The per-type part supplies the
// windowed tap at offset n != 0, the windowed centre tap, and the term that
// tap M+k adds to the reference response.
template <class OffTap, class CentreTap, class ResponseTerm>
void DesignWindowedSinc(float Gain, int32_t N, int32_t WindowType, float beta, const Storage& out,
                        OffTap offTap, CentreTap centreTap, ResponseTerm responseTerm) {
    float* const h = out.taps;
    const float* const w = out.window;
    FillWindow(WindowType, N, beta, out.window);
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

void LowpassTaps(const Storage& out, float Gain, float Fs, float Fc1, int32_t N, int32_t WindowType,
                 float beta) {
    const float wc = Angle(Fc1, Fs);
    DesignWindowedSinc(
        Gain, N, WindowType, beta, out,
        [wc](float n, float w) { return (Sine(n * wc) / (n * Pi)) * w; },
        [wc](float w) { return (wc / Pi) * w; }, DoubledTap);
}

void HighpassTaps(const Storage& out, float Gain, float Fs, float Fc1, int32_t N,
                  int32_t WindowType, float beta) {
    const float wc = Angle(Fc1, Fs);
    DesignWindowedSinc(
        Gain, N, WindowType, beta, out,
        [wc](float n, float w) { return -((Sine(n * wc) / (n * Pi)) * w); },
        [wc](float w) { return (1.0f - wc / Pi) * w; },
        // cos(k × 3.1415927) is not ±1 for large k; it is used as it comes.
        [](float k, float tap) { return (tap * 2.0f) * Cosine(k * Pi); });
}

void BandpassTaps(const Storage& out, float Gain, float Fs, float Fc1, float Fc2, int32_t N,
                  int32_t WindowType, float beta) {
    const float w1 = Angle(Fc1, Fs);
    const float w2 = Angle(Fc2, Fs);
    const float sigma = w2 + w1;
    DesignWindowedSinc(
        Gain, N, WindowType, beta, out,
        [w1, w2](float n, float w) { return ((Sine(n * w2) - Sine(n * w1)) / (n * Pi)) * w; },
        [w1, w2](float w) { return ((w2 - w1) / Pi) * w; },
        // k·σ first, then halved: k times the band-centre angle.
        [sigma](float k, float tap) { return (tap * 2.0f) * Cosine((k * sigma) * 0.5f); });
}

void BandstopTaps(const Storage& out, float Gain, float Fs, float Fc1, float Fc2, int32_t N,
                  int32_t WindowType, float beta) {
    const float w1 = Angle(Fc1, Fs);
    const float w2 = Angle(Fc2, Fs);
    DesignWindowedSinc(
        Gain, N, WindowType, beta, out,
        [w1, w2](float n, float w) { return ((Sine(n * w1) - Sine(n * w2)) / (n * Pi)) * w; },
        // The unit impulse minus the windowed bandpass: the 1 is added after
        // the window product.
        [w1, w2](float w) { return ((w1 - w2) / Pi) * w + 1.0f; }, DoubledTap);
}

// A kernel in storage of its own; empty when memory runs out or N < 1.
FloatArray Allocated(const KernelShape& shape) {
    FloatArray h = FloatArray::Zeros(static_cast<std::size_t>(shape.tapCount));
    if (h.empty()) return h;
    FloatArray w = FloatArray::Zeros(static_cast<std::size_t>(shape.tapCount));
    if (w.empty() || !DesignKernelInto(shape, h.data(), w.data())) return FloatArray{};
    return h;
}

}  // namespace

FloatArray DesignKernel(const KernelShape& k) {
    return Allocated(k);
}

// The switch below names each type: a new one is its last case.
static_assert(Bandstop == QUENZEL_TYPE_COUNT - 1, "a designer for every filter type");

bool DesignKernelInto(const KernelShape& k, float* taps, float* window) {
    const Storage out{taps, window};
    switch (static_cast<FilterType>(k.filterType)) {
    case Lowpass:
        LowpassTaps(out, k.gain, k.fs, k.fc1, k.tapCount, k.windowType, k.beta);
        return true;
    case Highpass:
        HighpassTaps(out, k.gain, k.fs, k.fc1, k.tapCount, k.windowType, k.beta);
        return true;
    case Bandpass:
        BandpassTaps(out, k.gain, k.fs, k.fc1, k.fc2, k.tapCount, k.windowType, k.beta);
        return true;
    case Bandstop:
        BandstopTaps(out, k.gain, k.fs, k.fc1, k.fc2, k.tapCount, k.windowType, k.beta);
        return true;
    }
    return false;  // not a FilterType: nothing to design
}

}  // namespace quenzel
