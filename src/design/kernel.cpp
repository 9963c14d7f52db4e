#include "design/kernel.h"

#include <cmath>

#include "design/window.h"
#include "quenzel.h"

namespace quenzel {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// (Fc × 2π) / Fs: the product first, then the quotient.
float Angle(float Fc, float Fs) {
    return (Fc * TwoPi) / Fs;
}

// The skeleton all four designers share. The per-type part supplies the
// windowed tap at offset n != 0, the windowed centre tap, and the term that
// tap M+k adds to the reference response.
template <class OffTap, class CentreTap, class ResponseTerm>
FloatArray DesignWindowedSinc(float Gain, int32_t N, int32_t WindowType, float beta,
                              OffTap offTap, CentreTap centreTap, ResponseTerm responseTerm) {
    FloatArray h = FloatArray::Zeros(static_cast<std::size_t>(N));
    if (h.empty()) return h;
    const FloatArray w = MakeWindow(WindowType, N, beta);
    if (w.empty()) return FloatArray{};  // h is released on the way out
    const int32_t M = (N - 1) / 2;

    for (int32_t i = 0; i < N; ++i) {
        const int32_t n = i - M;
        const auto at = static_cast<std::size_t>(i);
        h[at] = n == 0 ? centreTap(w[at]) : offTap(static_cast<float>(n), w[at]);
    }

    // One running sum from the centre rightwards; the left half is not read.
    float S = h[static_cast<std::size_t>(M)];
    for (int32_t k = 1; k <= M; ++k)
        S = S + responseTerm(static_cast<float>(k), h[static_cast<std::size_t>(M + k)]);

    const float scale = Gain / S;
    for (float& tap : h) tap = scale * tap;
    return h;
}

float DoubledTap(float, float tap) {
    return tap * 2.0f;
}


FloatArray LowpassTaps(float Gain, float Fs, float Fc1, int32_t N, int32_t WindowType,
                       float beta) {
    const float wc = Angle(Fc1, Fs);
    return DesignWindowedSinc(
        Gain, N, WindowType, beta,
        [wc](float n, float w) { return (std::sin(n * wc) / (n * Pi)) * w; },
        [wc](float w) { return (wc / Pi) * w; }, DoubledTap);
}

FloatArray HighpassTaps(float Gain, float Fs, float Fc1, int32_t N, int32_t WindowType,
                        float beta) {
    const float wc = Angle(Fc1, Fs);
    return DesignWindowedSinc(
        Gain, N, WindowType, beta,
        [wc](float n, float w) { return -((std::sin(n * wc) / (n * Pi)) * w); },
        [wc](float w) { return (1.0f - wc / Pi) * w; },
        // cos(k × 3.1415927) is not ±1 for large k; it is used as it comes.
        [](float k, float tap) { return (tap * 2.0f) * std::cos(k * Pi); });
}

FloatArray BandpassTaps(float Gain, float Fs, float Fc1, float Fc2, int32_t N,
                        int32_t WindowType, float beta) {
    const float w1 = Angle(Fc1, Fs);
    const float w2 = Angle(Fc2, Fs);
    const float sigma = w2 + w1;
    return DesignWindowedSinc(
        Gain, N, WindowType, beta,
        [w1, w2](float n, float w) {
            return ((std::sin(n * w2) - std::sin(n * w1)) / (n * Pi)) * w;
        },
        [w1, w2](float w) { return ((w2 - w1) / Pi) * w; },
        // k·σ first, then halved: k times the band-centre angle.
        [sigma](float k, float tap) { return (tap * 2.0f) * std::cos((k * sigma) * 0.5f); });
}

FloatArray BandstopTaps(float Gain, float Fs, float Fc1, float Fc2, int32_t N,
                        int32_t WindowType, float beta) {
    const float w1 = Angle(Fc1, Fs);
    const float w2 = Angle(Fc2, Fs);
    return DesignWindowedSinc(
        Gain, N, WindowType, beta,
        [w1, w2](float n, float w) {
            return ((std::sin(n * w1) - std::sin(n * w2)) / (n * Pi)) * w;
        },
        // The unit impulse minus the windowed bandpass: the 1 is added after
        // the window product.
        [w1, w2](float w) { return ((w1 - w2) / Pi) * w + 1.0f; }, DoubledTap);
}

}  // namespace

FloatArray DesignLowpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType,
                         float beta) {
    return LowpassTaps(Gain, Fs, Fc1, ComputeTapCount(Fs, dF, WindowType), WindowType, beta);
}

FloatArray DesignHighpass(float Gain, float Fs, float Fc1, float dF, int32_t WindowType,
                          float beta) {
    return HighpassTaps(Gain, Fs, Fc1, ComputeTapCount(Fs, dF, WindowType), WindowType, beta);
}

FloatArray DesignBandpass(float Gain, float Fs, float Fc1, float Fc2, float dF,
                          int32_t WindowType, float beta) {
    return BandpassTaps(Gain, Fs, Fc1, Fc2, ComputeTapCount(Fs, dF, WindowType), WindowType,
                        beta);
}

FloatArray DesignBandstop(float Gain, float Fs, float Fc1, float Fc2, float dF,
                          int32_t WindowType, float beta) {
    return BandstopTaps(Gain, Fs, Fc1, Fc2, ComputeTapCount(Fs, dF, WindowType), WindowType,
                        beta);
}

FloatArray DesignKernel(const KernelShape& k) {
    switch (static_cast<FilterType>(k.filterType)) {
    case Lowpass:
        return LowpassTaps(k.gain, k.fs, k.fc1, k.tapCount, k.windowType, k.beta);
    case Highpass:
        return HighpassTaps(k.gain, k.fs, k.fc1, k.tapCount, k.windowType, k.beta);
    case Bandpass:
        return BandpassTaps(k.gain, k.fs, k.fc1, k.fc2, k.tapCount, k.windowType, k.beta);
    case Bandstop:
        return BandstopTaps(k.gain, k.fs, k.fc1, k.fc2, k.tapCount, k.windowType, k.beta);
    }
    return FloatArray{};  // not a FilterType: nothing to design
}

}  // namespace quenzel
