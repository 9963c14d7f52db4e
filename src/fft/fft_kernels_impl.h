// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The routines of fft_kernels.h written once over a vector type, for each
// path's file to instantiate with its own. `Ops` gives the lane count W, the
// element-wise operations and Interleave<s>, which merges two vectors
// block-wise, s lanes from each in turn (lo: the first W lanes of the
// merge, hi: the rest). The scalar twin has W = 1. Only element-wise
// operations appear, in one order, so every path rounds alike.
#pragma once

#include <cstddef>

namespace quenzel::fft::impl {

template <class Ops>
void Pass(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
          const float* wr, const float* wi, const float* wideR, const float* wideI) {
    using V = typename Ops::V;
    constexpr std::size_t W = Ops::W;
    const std::size_t half = n / 2;
    const std::size_t m = half / s;
    if (half < W) {
        // Too short for one vector: the same operations lane by lane.
        for (std::size_t p = 0; p < m; ++p) {
            for (std::size_t q = 0; q < s; ++q) {
                const float pr = xr[q + s * p], pi = xi[q + s * p];
                const float qr = xr[q + s * p + half], qi = xi[q + s * p + half];
                yr[q + 2 * s * p] = pr + qr;
                yi[q + 2 * s * p] = pi + qi;
                const float dr = pr - qr, di = pi - qi;
                yr[q + 2 * s * p + s] = dr * wr[p] - di * wi[p];
                yi[q + 2 * s * p + s] = dr * wi[p] + di * wr[p];
            }
        }
        return;
    }
    if (s >= W) {
        // Whole vectors of q share one twiddle.
        for (std::size_t p = 0; p < m; ++p) {
            const V cr = Ops::Set1(wr[p]), ci = Ops::Set1(wi[p]);
            const float* ar = xr + s * p;
            const float* ai = xi + s * p;
            float* y0r = yr + 2 * s * p;
            float* y0i = yi + 2 * s * p;
            for (std::size_t q = 0; q < s; q += W) {
                const V pr = Ops::Load(ar + q), pi = Ops::Load(ai + q);
                const V qr = Ops::Load(ar + half + q), qi = Ops::Load(ai + half + q);
                Ops::Store(y0r + q, Ops::Add(pr, qr));
                Ops::Store(y0i + q, Ops::Add(pi, qi));
                const V dr = Ops::Sub(pr, qr), di = Ops::Sub(pi, qi);
                Ops::Store(y0r + s + q, Ops::Sub(Ops::Mul(dr, cr), Ops::Mul(di, ci)));
                Ops::Store(y0i + s + q, Ops::Add(Ops::Mul(dr, ci), Ops::Mul(di, cr)));
            }
        }
        return;
    }
    // Short strides: run over i = q + s·p, with each twiddle repeated s
    // times, and merge the sums and differences back in blocks of s.
    for (std::size_t i = 0; i < half; i += W) {
        const V pr = Ops::Load(xr + i), pi = Ops::Load(xi + i);
        const V qr = Ops::Load(xr + half + i), qi = Ops::Load(xi + half + i);
        const V cr = Ops::Load(wideR + i), ci = Ops::Load(wideI + i);
        const V tr = Ops::Add(pr, qr), ti = Ops::Add(pi, qi);
        const V dr = Ops::Sub(pr, qr), di = Ops::Sub(pi, qi);
        const V ur = Ops::Sub(Ops::Mul(dr, cr), Ops::Mul(di, ci));
        const V ui = Ops::Add(Ops::Mul(dr, ci), Ops::Mul(di, cr));
        V lo, hi;
        Ops::Interleave(s, tr, ur, lo, hi);
        Ops::Store(yr + 2 * i, lo);
        Ops::Store(yr + 2 * i + W, hi);
        Ops::Interleave(s, ti, ui, lo, hi);
        Ops::Store(yi + 2 * i, lo);
        Ops::Store(yi + 2 * i + W, hi);
    }
}

template <class Ops>
void MultiplyAccumulate(float* accR, float* accI, const float* xr, const float* xi, const float* hr,
                        const float* hi, std::size_t n) {
    using V = typename Ops::V;
    constexpr std::size_t W = Ops::W;
    std::size_t k = 0;
    for (; k + W <= n; k += W) {
        const V ar = Ops::Load(xr + k), ai = Ops::Load(xi + k);
        const V br = Ops::Load(hr + k), bi = Ops::Load(hi + k);
        Ops::Store(accR + k,
                   Ops::Add(Ops::Load(accR + k), Ops::Sub(Ops::Mul(ar, br), Ops::Mul(ai, bi))));
        Ops::Store(accI + k,
                   Ops::Add(Ops::Load(accI + k), Ops::Add(Ops::Mul(ar, bi), Ops::Mul(ai, br))));
    }
    for (; k < n; ++k) {
        accR[k] = accR[k] + (xr[k] * hr[k] - xi[k] * hi[k]);
        accI[k] = accI[k] + (xr[k] * hi[k] + xi[k] * hr[k]);
    }
}

template <class Ops>
void DirectHead(const float* window, const float* reversed, std::size_t taps, float* out,
                std::size_t count) {
    using V = typename Ops::V;
    constexpr std::size_t W = Ops::W;
    std::size_t i = 0;
    // Four vectors of outputs at once: independent sums, each in tap order.
    for (; i + 4 * W <= count; i += 4 * W) {
        V a0 = Ops::Set1(0.0f), a1 = a0, a2 = a0, a3 = a0;
        for (std::size_t k = 0; k < taps; ++k) {
            const V h = Ops::Set1(reversed[k]);
            const float* x = window + i + k;
            a0 = Ops::Add(a0, Ops::Mul(h, Ops::Load(x)));
            a1 = Ops::Add(a1, Ops::Mul(h, Ops::Load(x + W)));
            a2 = Ops::Add(a2, Ops::Mul(h, Ops::Load(x + 2 * W)));
            a3 = Ops::Add(a3, Ops::Mul(h, Ops::Load(x + 3 * W)));
        }
        Ops::Store(out + i, a0);
        Ops::Store(out + i + W, a1);
        Ops::Store(out + i + 2 * W, a2);
        Ops::Store(out + i + 3 * W, a3);
    }
    for (; i + W <= count; i += W) {
        V a = Ops::Set1(0.0f);
        for (std::size_t k = 0; k < taps; ++k)
            a = Ops::Add(a, Ops::Mul(Ops::Set1(reversed[k]), Ops::Load(window + i + k)));
        Ops::Store(out + i, a);
    }
    for (; i < count; ++i) {
        float a = 0.0f;
        for (std::size_t k = 0; k < taps; ++k) a = a + reversed[k] * window[i + k];
        out[i] = a;
    }
}

}  // namespace quenzel::fft::impl
