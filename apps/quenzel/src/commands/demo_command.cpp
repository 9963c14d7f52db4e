// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "commands/commands.h"
#include "design/filter_design.h"
#include "design/response.h"
#include "design/svg_plot.h"
#include "sound/output_file.h"
#include "sound/sound_file.h"
#include "stream/filter_stream.h"
#include "support/errors.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// Builds a stereo test signal in memory, runs it through the filter designed from the default
// parameters, and writes the input, the output and the filter's response into one directory.
// RunDemo drives it all: it designs first, streams TestSignal's samples through FilterStream into
// a second vector, then saves both with WriteWav. Unless told to be quiet, it ends with a table
// that sets the gain MeasuredGain finds in the two signals against the gain computed from the
// kernel. Samples are interleaved throughout, so frame n of channel ch sits at n * Channels + ch.
constexpr int SampleRate = 44100;
constexpr int Channels = 2;
constexpr double Seconds = 6.0;
constexpr double SweepLow = 20.0;
constexpr double SweepHigh = 20000.0;

// A log sweep from 20 Hz to 20 kHz at -6 dBFS in both channels, plus
// independent white noise in each, faded in and out over 10 ms.
std::vector<float> TestSignal() {
    const auto frames = static_cast<std::size_t>(Seconds * SampleRate);
    std::vector<float> x(frames * Channels);
    // The fixed seed gives the same noise on each run of one build, so the files and the table can
    // be compared between runs.
    std::mt19937 random(20240601u);
    std::uniform_real_distribution<double> noise(-0.15, 0.15);
    const double rate = std::log(SweepHigh / SweepLow);
    const double fade = 0.01 * SampleRate;
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / SampleRate;
        // This is the integral of 2 pi f(t) for f(t) = SweepLow * exp(t / Seconds * rate), with
        // rate = ln(1000), about 6.908. The frequency is 20 Hz at t = 0, about 632 Hz at 3 s and
        // 20 kHz at 6 s; the - 1.0 makes the phase start at 0.
        const double phase = 2.0 * std::numbers::pi * SweepLow * Seconds / rate *
                             (std::exp(t / Seconds * rate) - 1.0);
        // The fade lasts 441 frames. The factor is 0 on the first and the last frame, about 0.5 at
        // frame 220, and the 1.0 caps it in between.
        const double edge = std::min(
            {1.0, static_cast<double>(n) / fade, static_cast<double>(frames - 1 - n) / fade});
        for (std::size_t ch = 0; ch < Channels; ++ch)
            x[n * Channels + ch] =
                static_cast<float>(edge * (0.5 * std::sin(phase) + noise(random)));
    }
    return x;
}

// |Y(f)| / |X(f)| by Welch's cross-spectral estimate: Hann-windowed segments
// of 8192 frames, half overlapping, both channels, y advanced by `latency`.
double MeasuredGain(const std::vector<float>& x, const std::vector<float>& y, int64_t latency,
                    double hz) {
    // Needs a latency of 0 or more, y at least as long as x, and room for one segment; with none,
    // power stays 0 and the result is not a number.
    constexpr std::size_t Segment = 8192;
    const std::size_t frames = x.size() / Channels;
    const double omega = 2.0 * std::numbers::pi * hz / SampleRate;
    std::complex<double> cross = 0.0;
    double power = 0.0;
    // Counting the latency into the bound keeps the shifted reads of y within the length of x. For
    // 264600 frames and a latency of 100, 63 segments fit.
    for (std::size_t start = 0; start + Segment + static_cast<std::size_t>(latency) <= frames;
         start += Segment / 2) {
        for (std::size_t ch = 0; ch < Channels; ++ch) {
            std::complex<double> X = 0.0;
            std::complex<double> Y = 0.0;
            for (std::size_t n = 0; n < Segment; ++n) {
                const double w =
                    0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / Segment);
                // One term of a direct Fourier sum with the window as its magnitude, so hz need
                // not fall on a multiple of 44100 / 8192 Hz. X and Y share the window, and its
                // scale cancels in the final quotient.
                const std::complex<double> e = std::polar(w, -omega * static_cast<double>(n));
                X += static_cast<double>(x[(start + n) * Channels + ch]) * e;
                Y += static_cast<double>(
                         y[(start + n + static_cast<std::size_t>(latency)) * Channels + ch]) *
                     e;
            }
            cross += std::conj(X) * Y;
            power += std::norm(X);
        }
    }
    return std::abs(cross) / power;
}

void WriteWav(const std::string& path, const std::vector<float>& samples) {
    SoundWriter writer(path, false, SF_FORMAT_WAV | SF_FORMAT_FLOAT, Channels, SampleRate, false);
    writer.Write(samples.data(), static_cast<int64_t>(samples.size() / Channels));
    writer.Commit();
}

}  // namespace

CLI::App* AddDemoCommand(CLI::App& app, DemoCommand& c) {
    CLI::App* sub = app.add_subcommand(
        "demo",
        "Filter a generated stereo test signal with the host library's load-time default filter");
    sub->add_option(
        "DIR", c.directory,
        "Directory for input.wav, output.wav, response.svg and response.csv (default demo)");
    sub->add_flag("-q,--quiet", c.quiet, "Print nothing but errors and warnings (default off)");
    sub->footer(
        "Examples:\n"
        "  quenzel demo\n"
        "  quenzel demo out && sox out/output.wav -n spectrogram -o out/spectrogram.png");
    return sub;
}

int RunDemo(const DemoCommand& c, const FilterParameters& defaults) {
    std::error_code error;
    std::filesystem::create_directories(c.directory, error);
    if (error) throw FileError("cannot create '" + c.directory + "': " + error.message());

    FilterParameters p = defaults;
    // The design must match the generated signal, so these two values replace the defaults; the
    // rest of the parameters stay as given.
    p.Channels = Channels;
    p.Fs = static_cast<float>(SampleRate);
    const FilterDesign design = DesignFilter(p);
    if (!design.accepted()) throw Failure(ExitRejected, OneLine(design.rejection));

    const std::vector<float> input = TestSignal();
    std::vector<float> output;
    output.reserve(input.size());
    std::size_t position = 0;
    FilterStream(
        design.filter.get(),
        [&](float* x, int64_t frames) {
            // The position counts samples, not frames. Once the input is used up, n is 0 and the
            // returned 0 frames mark the end.
            const auto n =
                std::min(static_cast<std::size_t>(frames) * Channels, input.size() - position);
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(position), n, x);
            position += n;
            return static_cast<int64_t>(n / Channels);
        },
        [&](const float* y, int64_t frames) {
            output.insert(output.end(), y, y + frames * Channels);
        },
        {Channels, 512, design.latency(), false});

    const std::string dir = c.directory + "/";
    WriteWav(dir + "input.wav", input);
    WriteWav(dir + "output.wav", output);
    const auto points = SampleResponse(design.kernel, SampleRate,
                                       FrequencyGrid(SampleRate, 1000, FrequencyAxis::Log));
    WriteTextFile(dir + "response.svg", ResponseSvg(points, PlotFor(p, design, FrequencyAxis::Log)),
                  false);
    WriteTextFile(dir + "response.csv", ResponseCsv(points), false);
    // Quiet skips the measuring as well as the printing, but the four files are already written.
    if (c.quiet) return ExitSuccess;

    std::printf(
        "quenzel demo: the library's load-time default filter on a generated test signal\n");
    std::printf(
        "  signal:  log sweep 20 Hz to 20 kHz plus white noise, %.0f s, %d Hz, %d channels\n",
        Seconds, SampleRate, Channels);
    std::printf("  filter:  %s\n", DescribeFilter(p).c_str());
    std::printf("  kernel:  %s, latency %s (%.3f ms), blocks of 512 frames\n",
                Counted(design.taps(), "tap").c_str(), Counted(design.latency(), "frame").c_str(),
                1000.0 * design.latency() / SampleRate);
    std::printf("  wrote:   %sinput.wav, %soutput.wav, %sresponse.svg, %sresponse.csv\n",
                dir.c_str(), dir.c_str(), dir.c_str(), dir.c_str());
    std::printf("\n  frequency   measured   design\n");
    for (const double hz : {100.0, 1000.0, 2000.0, 3000.0, 4000.0, 6000.0, 10000.0, 15000.0}) {
        // The output still carries the filter's delay, so the latency goes along to line up each
        // segment of y with its segment of x.
        const double measured = Decibels(MeasuredGain(input, output, design.latency(), hz));
        const double predicted = Decibels(std::abs(ResponseAt(design.kernel, SampleRate, hz)));
        std::printf("  %7.0f Hz  %6.1f dB  %6.1f dB\n", hz, measured, predicted);
    }
    return ExitSuccess;
}

}  // namespace quenzel::cli
