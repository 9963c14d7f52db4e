// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "design/filter_design.h"
#include "design/json_text.h"
#include "design/kernel_file.h"
#include "design/parameter_hints.h"
#include "design/response.h"
#include "design/svg_plot.h"
#include "design/taps_file.h"
#include "sound/output_file.h"
#include "support/errors.h"
#include "support/file_names.h"
#include "support/interrupt.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// Reports what the library makes of a parameter set, or how the user's own taps respond, as text
// or JSON, and writes the response and the taps to files on request. RunDesign merges the options
// into the parameters and checks the output names, then either passes to RunKernelReport or plans
// and designs a filter. Both routes measure the kernel first, through Measure or MeasureKernel,
// and only then format. The report precedes the files, and a rejected design is reported before
// the failure is thrown, so it leaves no files behind.
std::string Db(double db) {
    char text[32];
    // C lets printf spell infinity as inf or infinity, so a level of minus infinity gets one fixed
    // text here.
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
    // A response that never passes the level gives an empty list, which the report shows as a word
    // instead of a blank. Two entries, 300 and 3400, read "300.0 Hz, 3400.0 Hz".
    if (frequencies.empty()) return "none";
    std::string text;
    for (const double f : frequencies) text += (text.empty() ? "" : ", ") + Hz(f);
    return text;
}

double LevelAt(const std::vector<float>& h, double fs, double hz) {
    return Decibels(std::abs(ResponseAt(h, fs, hz)));
}

// Everything the report says about an accepted design, measured once.
struct Measurements {
    // Linear gains are already turned into dB here. atFc2 is filled for each filter type, but the
    // reports show it only where IsBand holds.
    double atDc, atFc1, atFc2, atNyquist;
    std::vector<double> minus3, minus6;
    std::vector<Band> stopbands;
    // Empty when there is no stopband peak to report; the text then says none and the JSON gives
    // nulls.
    std::optional<Peak> stopPeak;
};

Measurements Measure(const FilterParameters& p, const std::vector<float>& h) {
    // Call this only for an accepted design, since it reads the kernel. Both formatters return
    // early on a rejection before they get here.
    const auto fs = static_cast<double>(p.Fs);
    const auto gain = static_cast<double>(p.Gain);
    Measurements m{};
    m.atDc = LevelAt(h, fs, 0.0);
    m.atFc1 = LevelAt(h, fs, static_cast<double>(p.Fc1));
    m.atFc2 = LevelAt(h, fs, static_cast<double>(p.Fc2));
    m.atNyquist = LevelAt(h, fs, fs / 2.0);
    // The thresholds are linear and relative to the requested gain, not to the largest measured
    // level. A gain of 2 looks for crossings at about 1.416 for -3 dB and 1.002 for -6 dB.
    m.minus3 = LevelCrossings(h, fs, gain * std::pow(10.0, -3.0 / 20.0));
    m.minus6 = LevelCrossings(h, fs, gain * std::pow(10.0, -6.0 / 20.0));
    m.stopbands = Stopbands(p);
    // Searches the bands stored on the line before, so the two steps must keep this order.
    m.stopPeak = LargestIn(h, fs, m.stopbands);
    return m;
}

bool IsBand(const FilterParameters& p) {
    // Only these two types use the second corner. For the others Fc2 is left out of the text
    // report and is null in the JSON.
    return p.FilterType == Bandpass || p.FilterType == Bandstop;
}

std::string Json(const FilterParameters& p, const FilterDesign& design, const DesignPlan& plan,
                 const std::string& hint) {
    std::string j = "{\n";
    // The value must already be JSON text; only the name is quoted here. Exactly one call on each
    // path passes last = true, because a comma after the final member would make the object
    // invalid.
    const auto field = [&](const std::string& name, const std::string& value, bool last = false) {
        j += "  " + JsonString(name) + ": " + value + (last ? "\n" : ",\n");
    };
    field("verdict", JsonString(design.accepted() ? "accepted" : "rejected"));
    field("message", JsonString(quenzel_status_message(design.status)));
    if (!design.accepted()) field("hint", JsonString(hint));
    field("type", JsonString(TypeName(p.FilterType)));
    field("window", JsonString(WindowName(p.WindowType)));
    field("fs_hz", JsonNumber(static_cast<double>(p.Fs)));
    field("channels", std::to_string(p.Channels));
    field("fc1_hz", JsonNumber(static_cast<double>(p.Fc1)));
    field("fc2_hz", IsBand(p) ? JsonNumber(static_cast<double>(p.Fc2)) : "null");
    field("df_hz", JsonNumber(static_cast<double>(p.dF)));
    field("gain", JsonNumber(static_cast<double>(p.Gain)));
    field("design", JsonString(plan.hostRule ? "host" : "explicit"));
    field("kaiser_beta",
          p.WindowType == Kaiser ? JsonNumber(static_cast<double>(plan.beta)) : "null");
    // A rejected design has no kernel to measure, so the object closes here with taps as its null
    // last member. Anything that reads the kernel belongs below this point.
    if (!design.accepted()) {
        field("taps", "null", true);
        return j + "}\n";
    }
    const Measurements m = Measure(p, design.kernel);
    field("taps", std::to_string(design.taps()));
    field("phase", JsonString(design.minimumPhase ? "minimum" : "linear"));
    field("latency_frames", std::to_string(design.latency()));
    // Frames over frames per second, times 1000: 480 frames at 48000 Hz give 10 ms.
    field("latency_ms", JsonNumber(1000.0 * design.latency() / static_cast<double>(p.Fs)));
    field("level_db", "{\"dc\": " + JsonNumber(m.atDc) + ", \"fc1\": " + JsonNumber(m.atFc1) +
                          ", \"fc2\": " + (IsBand(p) ? JsonNumber(m.atFc2) : "null") +
                          ", \"nyquist\": " + JsonNumber(m.atNyquist) + "}");
    field("minus_3db_hz", JsonArray(m.minus3));
    field("minus_6db_hz", JsonArray(m.minus6));
    std::string bands = "[";
    // The text starts as a lone bracket of length 1, so a greater length means that a pair is
    // already there and a comma is due.
    for (const Band& b : m.stopbands)
        bands += (bands.size() > 1 ? ", " : "") + JsonArray({b.low, b.high});
    bands += "]";
    std::string stop = "{\"bands_hz\": " + bands;
    // Both branches write the same two keys and the closing brace, so a reader finds peak_db and
    // peak_hz whether or not there is a stopband.
    if (m.stopPeak)
        stop += ", \"peak_db\": " + JsonNumber(Decibels(m.stopPeak->magnitude)) +
                ", \"peak_hz\": " + JsonNumber(m.stopPeak->hz) + "}";
    else
        stop += ", \"peak_db\": null, \"peak_hz\": null}";
    field("stopband", stop, true);
    return j + "}\n";
}

// What is measured of the user's own taps, which name no corners: the
// levels at the ends, the largest level and where it lies, and where the
// response passes 3 and 6 dB below it.
struct KernelMeasurements {
    double atDc, atNyquist;
    ResponsePoint peak{};
    std::vector<double> minus3, minus6;
};

KernelMeasurements MeasureKernel(const std::vector<float>& h, double fs) {
    KernelMeasurements m{};
    m.atDc = LevelAt(h, fs, 0.0);
    m.atNyquist = LevelAt(h, fs, fs / 2.0);
    // The peak is the highest of the 2000 sampled points, not an interpolated summit. The strict
    // comparison keeps the first of several equal points.
    for (const ResponsePoint& point :
         SampleResponse(h, fs, FrequencyGrid(fs, 2000, FrequencyAxis::Linear)))
        if (point.magnitude > m.peak.magnitude) m.peak = point;
    // The user's taps state no gain, so the crossings are taken relative to the peak, which must
    // therefore be found first.
    m.minus3 = LevelCrossings(h, fs, m.peak.magnitude * std::pow(10.0, -3.0 / 20.0));
    m.minus6 = LevelCrossings(h, fs, m.peak.magnitude * std::pow(10.0, -6.0 / 20.0));
    return m;
}

std::string KernelJson(const std::string& path, double fs, const std::vector<float>& h) {
    const KernelMeasurements m = MeasureKernel(h, fs);
    // The signed type keeps taps - 1 from wrapping round if the list is empty.
    const auto taps = static_cast<int64_t>(h.size());
    std::string j = "{\n";
    const auto field = [&](const std::string& name, const std::string& value, bool last = false) {
        j += "  " + JsonString(name) + ": " + value + (last ? "\n" : ",\n");
    };
    field("kernel", JsonString(path));
    field("fs_hz", JsonNumber(fs));
    field("taps", std::to_string(taps));
    // The delay is taken at the centre tap, and nothing here checks that the taps are symmetric.
    // 255 taps give 127 frames, or about 2.646 ms at 48000 Hz; 256 taps also give 127, as the
    // division drops the half.
    field("latency_frames", std::to_string((taps - 1) / 2));
    field("latency_ms", JsonNumber(1000.0 * static_cast<double>((taps - 1) / 2) / fs));
    field("level_db",
          "{\"dc\": " + JsonNumber(m.atDc) + ", \"nyquist\": " + JsonNumber(m.atNyquist) + "}");
    field("peak_db", JsonNumber(Decibels(m.peak.magnitude)));
    field("peak_hz", JsonNumber(m.peak.hz));
    field("minus_3db_hz", JsonArray(m.minus3));
    field("minus_6db_hz", JsonArray(m.minus6), true);
    return j + "}\n";
}

void PrintKernelReport(std::FILE* to, const std::string& path, double fs,
                       const std::vector<float>& h) {
    const KernelMeasurements m = MeasureKernel(h, fs);
    const auto taps = static_cast<int64_t>(h.size());
    // Labels are padded to 13 characters so that the values line up. PrintReport and the file
    // lines in RunDesign use the same width.
    std::fprintf(to, "%-13s your own taps, from %s\n", "kernel:", path.c_str());
    std::fprintf(to, "%-13s Fs %s Hz\n", "stream:", FormatFloat(static_cast<float>(fs)).c_str());
    std::fprintf(to, "%-13s %lld\n", "taps:", static_cast<long long>(taps));
    std::fprintf(to, "%-13s %s (%.3f ms) at the centre tap\n",
                 "latency:", Counted((taps - 1) / 2, "frame").c_str(),
                 1000.0 * static_cast<double>((taps - 1) / 2) / fs);
    std::fprintf(to, "%-13s %s (%s)\n", "at DC:", Db(m.atDc).c_str(), Hz(0.0).c_str());
    std::fprintf(to, "%-13s %s (%s)\n", "at Nyquist:", Db(m.atNyquist).c_str(), Hz(fs / 2).c_str());
    std::fprintf(to, "%-13s %s (%s)\n", "peak:", Db(Decibels(m.peak.magnitude)).c_str(),
                 Hz(m.peak.hz).c_str());
    std::fprintf(to, "%-13s %s\n", "-3 dB at:", HzList(m.minus3).c_str());
    std::fprintf(to, "%-13s %s\n", "-6 dB at:", HzList(m.minus6).c_str());
}

void PrintReport(std::FILE* to, const FilterParameters& p, const FilterDesign& design,
                 const DesignPlan& plan) {
    std::fprintf(to, "%-13s %s\n", "filter:", DescribeFilter(p).c_str());
    std::fprintf(to, "%-13s Fs %s Hz, %d channel%s\n", "stream:", FormatFloat(p.Fs).c_str(),
                 p.Channels, p.Channels == 1 ? "" : "s");
    // The design line appears only when the plan departs from the host's rule, so a plain run
    // shows no extra line.
    if (!plan.hostRule) std::fprintf(to, "%-13s %s\n", "design:", plan.description.c_str());
    // Returns before Measure, because a rejected design has no kernel; the filter and stream lines
    // above need only the parameters.
    if (!design.accepted()) {
        std::fprintf(to, "%-13s rejected: %s\n", "verdict:", design.rejection);
        return;
    }
    const auto fs = static_cast<double>(p.Fs);
    const Measurements m = Measure(p, design.kernel);
    std::fprintf(to, "%-13s accepted\n", "verdict:");
    std::fprintf(to, "%-13s %d\n", "taps:", design.taps());
    // A minimum-phase kernel delays different frequencies by different amounts, so the text gives
    // no single latency. The JSON form still carries the latency_frames number beside the phase.
    if (design.minimumPhase)
        std::fprintf(to, "%-13s minimum: nearly no delay, not one number of frames\n", "phase:");
    else
        std::fprintf(to, "%-13s %d frames (%.3f ms)\n", "latency:", design.latency(),
                     1000.0 * design.latency() / fs);
    const auto level = [&](const char* label, double db, double hz) {
        std::fprintf(to, "%-13s %s (%s)\n", label, Db(db).c_str(), Hz(hz).c_str());
    };
    level("at DC:", m.atDc, 0.0);
    level("at Fc1:", m.atFc1, static_cast<double>(p.Fc1));
    if (IsBand(p)) level("at Fc2:", m.atFc2, static_cast<double>(p.Fc2));
    level("at Nyquist:", m.atNyquist, fs / 2.0);
    std::fprintf(to, "%-13s %s\n", "-3 dB at:", HzList(m.minus3).c_str());
    std::fprintf(to, "%-13s %s\n", "-6 dB at:", HzList(m.minus6).c_str());
    if (m.stopPeak) {
        std::string bands;
        // Two bands are joined into one phrase, such as "0.0 Hz to 200.0 Hz and 3500.0 Hz to
        // 24000.0 Hz".
        for (const Band& b : m.stopbands)
            bands += (bands.empty() ? "" : " and ") + Hz(b.low) + " to " + Hz(b.high);
        std::fprintf(to, "%-13s %s at %s (stopband %s)\n",
                     "stopband:", Db(Decibels(m.stopPeak->magnitude)).c_str(),
                     Hz(m.stopPeak->hz).c_str(), bands.c_str());
    } else {
        std::fprintf(to, "%-13s none (the corners are closer than dF)\n", "stopband:");
    }
}

}  // namespace

std::string ResponseCsv(const std::vector<ResponsePoint>& points) {
    std::string csv = "frequency_hz,magnitude,magnitude_db,phase_deg\n";
    char line[128];
    for (const ResponsePoint& p : points) {
        // A level of minus infinity is written as -999.000000, which keeps the column numeric for
        // programs that read it. A magnitude of 0.5 at 1000 Hz with no phase shift gives
        // 1000.000000,0.5,-6.020600,0.0000.
        std::snprintf(line, sizeof line, "%.6f,%.9g,%.6f,%.4f\n", p.hz, p.magnitude,
                      std::max(p.decibels, -999.0), p.phaseDegrees);
        csv += line;
    }
    return csv;
}

PlotLayout PlotFor(const FilterParameters& p, const FilterDesign& design, FrequencyAxis axis) {
    PlotLayout layout;
    layout.axis = axis;
    layout.title = TypeName(p.FilterType) + ", " + WindowName(p.WindowType) + " window, " +
                   Counted(design.taps(), "tap") + ", Fs " + FormatFloat(p.Fs) + " Hz";
    const bool band = p.FilterType == Bandpass || p.FilterType == Bandstop;
    // The first corner is marked for each filter type, the second only for the two band types.
    layout.markers.push_back({static_cast<double>(p.Fc1), "Fc1 " + FormatFloat(p.Fc1) + " Hz"});
    if (band)
        layout.markers.push_back({static_cast<double>(p.Fc2), "Fc2 " + FormatFloat(p.Fc2) + " Hz"});
    return layout;
}

CLI::App* AddDesignCommand(CLI::App& app, DesignCommand& c) {
    CLI::App* sub = app.add_subcommand(
        "design", "Show what the library makes of a parameter set: verdict, taps, response");
    // The options are bound to the fields of c by reference, so c must outlive the parsing of the
    // command line.
    c.filter.AddTo(*sub);
    // These defaults only fill in the help text; the values a run uses come in through RunDesign's
    // own argument.
    const FilterParameters d = LoadTimeDefaults();
    // The option pointer is kept because c.fs stays 0 when --fs is absent. Ask count() before
    // reading the value, as RunDesign does; the same goes for the channels.
    c.fsOption =
        sub->add_option("--fs", c.fs,
                        "Sampling frequency: 48000, 48k (default " + FormatFloat(d.Fs) + " Hz)")
            ->transform(FrequencyText())
            ->option_text("HZ");
    c.channelsOption = sub->add_option("--channels", c.channels,
                                       "Channels (default " + std::to_string(d.Channels) + ")")
                           ->option_text("C");
    const std::string files = "Files (- for standard output; the report then goes to stderr)";
    sub->add_option("--csv", c.csv, "Write the magnitude and phase response as CSV (default: none)")
        ->option_text("FILE")
        ->group(files);
    sub->add_option("--plot", c.plot, "Write the magnitude response as an SVG plot (default: none)")
        ->option_text("FILE.svg")
        ->group(files);
    sub->add_option(
           "--save-taps", c.saveTaps,
           "Write the kernel: one value per line, or float32 .npy for FILE.npy (default: none)")
        ->option_text("FILE")
        ->group(files);
    // The bounds are enforced while parsing, so the grid code gets at least two points and at most
    // 100000.
    sub->add_option("--points", c.points, "Frequencies in the CSV and the plot (default 1000)")
        ->check(CLI::Range(2, 100000))
        ->option_text("N")
        ->group(files);
    sub->add_flag("--linear", c.linear, "Linear frequency axis from DC (default: logarithmic)")
        ->group(files);
    sub->add_flag("--force", c.force, "Replace write-protected files (default off)")->group(files);
    c.kernelOption =
        sub->add_option("--kernel", c.kernel,
                        "Report on your own taps instead of a design, in the forms filter "
                        "--kernel reads; a sound file's rate is Fs unless --fs (default: none)")
            ->option_text("FILE")
            ->group("Your own taps");
    // Must follow both AddTo and the creation of --kernel, since it ties the filter options to
    // that option: a design and ready-made taps cannot be asked for together.
    c.filter.ExcludedBy(c.kernelOption);
    sub->add_flag("--json", c.json, "Print the report as one JSON object (default off)");
    sub->add_flag("-q,--quiet", c.quiet, "Print nothing but errors and warnings (default off)");
    sub->footer(
        "Levels are 20 log10 |H| of the kernel the library installs; the -3 dB and -6 dB\n"
        "frequencies are where the response passes 3 and 6 dB below the gain; the\n"
        "stopband lies more than dF/2 beyond the corners on the stop side.\n"
        "Exit status: 0 accepted, 1 cannot write a file, 2 rejected by the library,\n"
        "64 bad command line.\n"
        "\n"
        "Examples:\n"
        "  quenzel design --type bandpass --fc1 300 --fc2 3.4k --window kaiser --df 200 --plot "
        "bp.svg\n"
        "  quenzel design --fc1 1k --df 200 --atten 90 --fs 48k --save-taps lp.npy\n"
        "  quenzel design --json --type highpass --fc1 80 | jq .taps\n"
        "  quenzel design --kernel lp.npy --fs 48k --plot lp.svg");
    return sub;
}

namespace {

// design --kernel: the response, plot and JSON of the user's taps.
int RunKernelReport(const DesignCommand& c, const FilterParameters& defaults, int toStdout) {
    const KernelFile file = ReadKernelFile(c.kernel);
    // An explicit --fs wins over the rate stored in the file, and the default serves only when
    // neither exists. A 44100 Hz sound file with --fs 48k is measured at 48000 Hz.
    const double fs = c.fsOption->count() > 0 ? static_cast<double>(c.fs)
                      : file.sampleRate       ? static_cast<double>(*file.sampleRate)
                                              : static_cast<double>(defaults.Fs);
    // The negated comparison also refuses a rate that is not a number, which fs <= 0.0 would let
    // through. Later steps divide by fs.
    if (!(fs > 0.0) || !std::isfinite(fs)) throw UsageError("--fs must be above 0 Hz");
    std::FILE* report = toStdout > 0 ? stderr : stdout;
    {
        // The inner block ends this object's life before any file is written; the lambda further
        // down does the same around the sampling.
        const ExitOnInterrupt measuring;
        // JSON goes to standard output even with --quiet. RunDesign has already refused it
        // together with a file named -, so the two cannot mix.
        if (c.json)
            std::fputs(KernelJson(c.kernel, fs, file.taps).c_str(), stdout);
        else if (!c.quiet)
            PrintKernelReport(report, c.kernel, fs, file.taps);
    }
    const FrequencyAxis axis = c.linear ? FrequencyAxis::Linear : FrequencyAxis::Log;
    if (!c.csv.empty() || !c.plot.empty()) {
        const auto points = [&] {
            const ExitOnInterrupt measuring;
            return SampleResponse(file.taps, fs, FrequencyGrid(fs, c.points, axis));
        }();
        if (!c.csv.empty()) WriteTextFile(c.csv, ResponseCsv(points), c.force);
        if (!c.plot.empty()) {
            // No markers are added, because bare taps name no corner frequencies.
            PlotLayout layout;
            layout.axis = axis;
            layout.title = "your own taps, " +
                           Counted(static_cast<int64_t>(file.taps.size()), "tap") + ", Fs " +
                           FormatFloat(static_cast<float>(fs)) + " Hz";
            WriteTextFile(c.plot, ResponseSvg(points, layout), c.force);
        }
    }
    if (!c.saveTaps.empty()) WriteTextFile(c.saveTaps, TapsFileFor(c.saveTaps, file.taps), c.force);
    return ExitSuccess;
}

}  // namespace

int RunDesign(const DesignCommand& c, const FilterParameters& defaults) {
    // Later settings win: first the defaults, then the filter options, then --fs and --channels.
    // The origin records which option set a value, for the hints and warnings below.
    FilterParameters p = c.filter.Apply(defaults);
    StreamOrigin origin;
    if (c.fsOption->count() > 0) {
        p.Fs = c.fs;
        origin.fs = "--fs";
    }
    if (c.channelsOption->count() > 0) {
        p.Channels = c.channels;
        origin.channels = "--channels";
    }
    // Checked before any design work, so a name like bp.png fails at once, with bp.svg suggested
    // instead. A lone - is exempt as it has no extension.
    if (!c.plot.empty() && c.plot != "-" && LowerExtension(c.plot) != ".svg")
        throw UsageError("--plot " + c.plot + ": the plot is drawn as SVG only; name it " +
                         std::filesystem::path(c.plot).replace_extension(".svg").string() +
                         " (then, for PNG: rsvg-convert -o x.png x.svg)");
    int toStdout = 0;
    // Counts the files sent to standard output. With --csv - and --plot - the sum is 2, which is
    // refused because the two texts would run together.
    for (const std::string* f : {&c.csv, &c.plot, &c.saveTaps}) toStdout += *f == "-" ? 1 : 0;
    if (toStdout > 1)
        throw UsageError("only one of --csv, --plot and --save-taps can be - (standard output)");
    if (toStdout > 0 && c.json)
        throw UsageError("--json prints to standard output; give the file a name");

    // Branches off only after the checks above, so they hold for the user's own taps too.
    // RunKernelReport relies on them and does not repeat them.
    if (!c.kernel.empty()) return RunKernelReport(c, defaults, toStdout);

    const DesignPlan plan = c.filter.Plan(p);
    const FilterDesign design = DesignFor(plan);
    const std::string hint =
        design.accepted() ? "" : RejectionHint(design.status, p, c.filter, origin, plan);
    // When a file takes standard output, the text report moves to standard error and leaves the
    // file's data unmixed.
    std::FILE* report = toStdout > 0 ? stderr : stdout;
    if (c.json) {
        // The text is built while the guard object lives and printed after it is gone.
        const std::string json = [&] {
            const ExitOnInterrupt measuring;
            return Json(p, design, plan, hint);
        }();
        std::fputs(json.c_str(), stdout);
    } else if (!c.quiet) {
        const ExitOnInterrupt measuring;
        PrintReport(report, p, design, plan);
    }
    // Thrown after the report, so the verdict is seen first; the warnings and files below are for
    // accepted designs only.
    if (!design.accepted()) throw Rejected(design.rejection, hint);
    for (const std::string& w : UselessFilterWarnings(p, c.filter, origin)) Warn(w);
    if (const auto shortfall = AttenuationShortfall(p, design, plan)) Warn(*shortfall);

    const auto fs = static_cast<double>(p.Fs);
    const FrequencyAxis axis = c.linear ? FrequencyAxis::Linear : FrequencyAxis::Log;
    const auto wrote = [&](const char* label, const std::string& path) {
        if (!c.quiet && !c.json)
            std::fprintf(report, "%-13s %s\n", label,
                         path == "-" ? "standard output" : path.c_str());
    };
    if (!c.csv.empty() || !c.plot.empty()) {
        // The CSV and the plot share this one set of points, so they show the same frequencies and
        // the costly sampling runs once.
        const auto points = [&] {
            const ExitOnInterrupt measuring;
            return SampleResponse(design.kernel, fs, FrequencyGrid(fs, c.points, axis));
        }();
        if (!c.csv.empty()) {
            WriteTextFile(c.csv, ResponseCsv(points), c.force);
            wrote("csv:", c.csv);
        }
        if (!c.plot.empty()) {
            WriteTextFile(c.plot, ResponseSvg(points, PlotFor(p, design, axis)), c.force);
            wrote("plot:", c.plot);
        }
    }
    if (!c.saveTaps.empty()) {
        WriteTextFile(c.saveTaps, TapsFileFor(c.saveTaps, design.kernel), c.force);
        wrote("taps file:", c.saveTaps);
    }
    return ExitSuccess;
}

}  // namespace quenzel::cli
