// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Frequency response of a kernel, in double precision from its float taps.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel::cli {

enum class FrequencyAxis { Log, Linear };

struct ResponsePoint {
    double hz;
    double magnitude;     // |H|, linear
    double decibels;      // 20 log10 |H|; -inf for an exact zero
    double phaseDegrees;  // arg H, in (-180, 180]
};

struct Band {
    double low;
    double high;
};

struct Peak {
    double hz;
    double magnitude;
};

// H(f) = sum over i of h[i] e^(-j 2 pi f i / fs): tap i delays by i frames.
std::complex<double> ResponseAt(const std::vector<float>& h, double fs, double hz);

double Decibels(double magnitude);

// `points` frequencies from the bottom of the axis to fs/2, ascending. The
// linear axis starts at DC; the log axis at 10 Hz, or lower for low rates.
std::vector<double> FrequencyGrid(double fs, int points, FrequencyAxis axis);

std::vector<ResponsePoint> SampleResponse(const std::vector<float>& h, double fs,
                                          const std::vector<double>& frequencies);

// Every frequency in [0, fs/2] at which |H| passes `level`, ascending. Found on
// a grid finer than the kernel's narrowest lobe, then refined by bisection.
std::vector<double> LevelCrossings(const std::vector<float>& h, double fs, double level);

// The largest |H| inside `bands`, or nothing when every band is empty.
std::optional<Peak> LargestIn(const std::vector<float>& h, double fs,
                              const std::vector<Band>& bands);

// Where the response type stops: beyond half the transition width dF from
// each corner, on the stop side, within [0, Fs/2]. Empty bands are left out.
std::vector<Band> Stopbands(const FilterParameters& p);

}  // namespace quenzel::cli
