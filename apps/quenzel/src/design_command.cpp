/*
 * Defines the design subcommand's options and runs it: it designs a kernel from the merged
 * parameters, prints the verdict and measurements, and on request writes the response as CSV and
 * as an SVG plot. AddDesignCommand has to run before RunDesign, which asks the option handles
 * stored in DesignCommand whether --fs and --channels were given. A rejected set ends the run with
 * an exception before anything is measured or written. Both output files are made from a single
 * set of sampled points, so they show the same frequencies.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "errors.h"
#include "filter_design.h"
#include "response.h"
#include "sound_file.h"
#include "svg_plot.h"

namespace quenzel::cli {

namespace {

std::string Db(double db) {
    char text[32];
    // Spelled out here because printf may write an infinity in more than one way.
    if (std::isinf(db) && db < 0) return "-inf dB";
    std::snprintf(text, sizeof text, "%.2f dB", db);
    return text;
}

std::string Hz(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f Hz", hz);
    return text;
}

std::string HzList(const std::vector<double>& frequencies) {
    if (frequencies.empty()) return "none";
    std::string text;
    for (const double f : frequencies) text += (text.empty() ? "" : ", ") + Hz(f);
    return text;
}

// Prints the level at one frequency, evaluated there directly and not read from a grid. The label
// is padded to 13 columns like those in RunDesign, so the values line up.
void PrintLevel(const char* label, const std::vector<float>& h, double fs, double hz) {
    std::printf("%-13s %s (%s)\n", label, Db(Decibels(std::abs(ResponseAt(h, fs, hz)))).c_str(),
                Hz(hz).c_str());
}

}  // namespace

// One row per point, in the points' order. Frequencies keep six decimals and linear magnitudes
// nine significant digits, so small stopband values keep their precision.
std::string ResponseCsv(const std::vector<ResponsePoint>& points) {
    std::string csv = "frequency_hz,magnitude,magnitude_db,phase_deg\n";
    char line[128];
    for (const ResponsePoint& p : points) {
        // The floor of -999 replaces the -inf of an exact zero, so the column holds plain numbers
        // for programs that read it.
        std::snprintf(line, sizeof line, "%.6f,%.9g,%.6f,%.4f\n", p.hz, p.magnitude,
                      std::max(p.decibels, -999.0), p.phaseDegrees);
        csv += line;
    }
    return csv;
}

// Builds the title and the corner markers. Fc2 gets a marker only for the two band types, as the
// others have a single corner. ResponseSvg drops a marker that lies outside the axis.
PlotLayout PlotFor(const FilterParameters& p, const FilterDesign& design, FrequencyAxis axis) {
    PlotLayout layout;
    layout.axis = axis;
    layout.title = TypeName(p.FilterType) + ", " + WindowName(p.WindowType) + " window, " +
                   std::to_string(design.taps()) + " taps, Fs " + FormatFloat(p.Fs) + " Hz";
    const bool band = p.FilterType == Bandpass || p.FilterType == Bandstop;
    layout.markers.push_back({static_cast<double>(p.Fc1), "Fc1 " + FormatFloat(p.Fc1) + " Hz"});
    if (band)
        layout.markers.push_back({static_cast<double>(p.Fc2), "Fc2 " + FormatFloat(p.Fc2) + " Hz"});
    return layout;
}

// The options are bound to the fields of c by reference, so c must outlive the parsing and stay at
// the same address. The values are filled in only when the command line is parsed.
CLI::App* AddDesignCommand(CLI::App& app, DesignCommand& c) {
    CLI::App* sub = app.add_subcommand(
        "design", "Show what the library makes of a parameter set: verdict, taps, response");
    c.filter.AddTo(*sub);
    // The handle is kept because the value alone cannot tell an option that was given from one
    // left at its initial value.
    c.fsOption = sub->add_option("--fs", c.fs, "Sampling frequency, Hz (default: the library's)")
                     ->option_text("HZ");
    c.channelsOption =
        sub->add_option("--channels", c.channels, "Channels (default: the library's)")
            ->option_text("C");
    sub->add_option("--csv", c.csv, "Write the magnitude and phase response as CSV")
        ->option_text("FILE");
    sub->add_option("--plot", c.plot, "Write the magnitude response as an SVG plot")
        ->option_text("FILE.svg");
    // Two is the least that FrequencyGrid can use, one point for each end of the axis.
    sub->add_option("--points", c.points, "Frequencies in the CSV and the plot (default 1000)")
        ->check(CLI::Range(2, 100000))
        ->option_text("N");
    sub->add_flag("--linear", c.linear, "Linear frequency axis from DC (default: logarithmic)");
    sub->footer(
        "Levels are 20 log10 |H| of the kernel the library installs; the -3 dB and -6 dB\n"
        "frequencies are where the response passes 3 and 6 dB below the gain; the\n"
        "stopband lies more than dF/2 beyond the corners on the stop side.\n"
        "Exit status: 0 accepted, 1 cannot write a file, 2 rejected by the library,\n"
        "64 bad command line.");
    return sub;
}

int RunDesign(const DesignCommand& c, const FilterParameters& defaults) {
    // Layers the settings: the library's defaults, then the filter options, then --fs and
    // --channels where they were given. Everything below reads p, so the merge has to be complete
    // before DesignFilter is called.
    FilterParameters p = c.filter.Apply(defaults);
    if (c.fsOption->count() > 0) p.Fs = c.fs;
    if (c.channelsOption->count() > 0) p.Channels = c.channels;
    const FilterDesign design = DesignFilter(p);

    std::printf("%-13s %s\n", "filter:", DescribeFilter(p).c_str());
    std::printf("%-13s Fs %s Hz, %d channel%s\n", "stream:", FormatFloat(p.Fs).c_str(), p.Channels,
                p.Channels == 1 ? "" : "s");
    // The verdict is printed before the exception is thrown, so the report on standard output is
    // complete for a rejected set too. The exception carries the exit status.
    if (!design.accepted()) {
        std::printf("%-13s rejected: %s\n", "verdict:", design.rejection);
        throw Failure(ExitRejected,
                      "the library rejected the parameters: " + OneLine(design.rejection));
    }
    const std::vector<float>& h = design.kernel;
    const auto fs = static_cast<double>(p.Fs);
    std::printf("%-13s accepted\n", "verdict:");
    std::printf("%-13s %d\n", "taps:", design.taps());
    // Frames become milliseconds through the sampling rate: 480 frames at 48000 Hz are 10 ms.
    std::printf("%-13s %d frames (%.3f ms)\n", "latency:", design.latency(),
                1000.0 * design.latency() / fs);
    PrintLevel("at DC:", h, fs, 0.0);
    PrintLevel("at Fc1:", h, fs, static_cast<double>(p.Fc1));
    if (p.FilterType == Bandpass || p.FilterType == Bandstop)
        PrintLevel("at Fc2:", h, fs, static_cast<double>(p.Fc2));
    PrintLevel("at Nyquist:", h, fs, fs / 2.0);
    // The crossing levels are relative to the gain, not to 1: with gain 2 the -3 dB line is
    // searched at 2 x 0.708 = 1.416. Without this a filter with gain would report the wrong
    // corners.
    const auto gain = static_cast<double>(p.Gain);
    std::printf("%-13s %s\n", "-3 dB at:",
                HzList(LevelCrossings(h, fs, gain * std::pow(10.0, -3.0 / 20.0))).c_str());
    std::printf("%-13s %s\n", "-6 dB at:",
                HzList(LevelCrossings(h, fs, gain * std::pow(10.0, -6.0 / 20.0))).c_str());
    const std::vector<Band> stop = Stopbands(p);
    // The level printed is that of |H| itself, with the gain included. No peak means that
    // Stopbands left no band, which the other branch reports.
    if (const auto peak = LargestIn(h, fs, stop)) {
        std::string bands;
        for (const Band& b : stop)
            bands += (bands.empty() ? "" : " and ") + Hz(b.low) + " to " + Hz(b.high);
        std::printf("%-13s %s at %s (stopband %s)\n",
                    "stopband:", Db(Decibels(peak->magnitude)).c_str(), Hz(peak->hz).c_str(),
                    bands.c_str());
    } else {
        std::printf("%-13s none (the corners are closer than dF)\n", "stopband:");
    }

    const FrequencyAxis axis = c.linear ? FrequencyAxis::Linear : FrequencyAxis::Log;
    // The response is sampled only when a file was asked for, and once for both. The axis choice
    // therefore also sets the spacing of the CSV rows, not just the look of the plot.
    if (!c.csv.empty() || !c.plot.empty()) {
        const auto points = SampleResponse(h, fs, FrequencyGrid(fs, c.points, axis));
        if (!c.csv.empty()) {
            WriteTextFile(c.csv, ResponseCsv(points));
            std::printf("%-13s %s\n", "csv:", c.csv.c_str());
        }
        if (!c.plot.empty()) {
            WriteTextFile(c.plot, ResponseSvg(points, PlotFor(p, design, axis)));
            std::printf("%-13s %s\n", "plot:", c.plot.c_str());
        }
    }
    return ExitSuccess;
}

}  // namespace quenzel::cli
