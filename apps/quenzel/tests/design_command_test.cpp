// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel design` against the kernel the library installs: the printed
// numbers, the CSV and the SVG plot.
#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "design/filter_design.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// The value after "label:" on its line of the report.
std::string Field(const std::string& report, const std::string& label) {
    // The label has to follow a newline, so a label that only appears inside another line does not
    // match. Callers therefore put a newline before the report, which lets its first line match
    // too.
    const std::size_t at = report.find("\n" + label + ":");
    if (at == std::string::npos) return "";
    // The 2 skips the newline in front of the label and the colon behind it; the search then
    // passes over the padding. With "taps" found at 0, it starts at 6. An empty value stops at the
    // newline and yields "".
    std::size_t begin = report.find_first_not_of(' ', at + label.size() + 2);
    // On a last line without a newline, find returns npos and the oversized length is cut back to
    // the end of the report.
    return report.substr(begin, report.find('\n', begin) - begin);
}

// stod reads the leading number and ignores a unit behind it. A missing label gives "", on which
// stod throws, so the test fails instead of comparing a made-up level.
double DbField(const std::string& report, const std::string& label) {
    return std::stod(Field(report, label));
}

// args and p state the same design twice, once for the command line and once for the library, and
// must be changed together.
struct DesignCase {
    const char* name;
    std::vector<std::string> args;
    FilterParameters p;
};

// An option left out of args needs its default in p: highpass_hann names no gain or channel count,
// so p has 1 for both.
const DesignCase DesignCases[] = {
    {"defaults", {}, {1, Lowpass, Rectangular, 44100, 3000, 0, 1, 2000}},
    {"highpass_hann",
     {"--type", "highpass", "--window", "hann", "--fc1", "8000", "--df", "1000", "--fs", "48000"},
     {1, Highpass, Hann, 48000, 8000, 0, 1, 1000}},
    {"bandpass_kaiser",
     {"--type", "bandpass", "--window", "kaiser", "--fc1", "1000", "--fc2", "4000", "--df", "500",
      "--gain", "2"},
     {1, Bandpass, Kaiser, 44100, 1000, 4000, 2, 500}},
    {"bandstop_blackman_6ch",
     {"--type", "bandstop", "--window", "blackman", "--fc1", "2000", "--fc2", "9000", "--df", "800",
      "--channels", "6", "--fs", "32000"},
     {6, Bandstop, Blackman, 32000, 2000, 9000, 1, 800}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DesignCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const DesignCase& c, std::ostream* os) {
    *os << c.name;
}

class DesignReport : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignReport, PrintsTheKernelsTapsLatencyAndLevels) {
    const DesignCase& c = GetParam();
    std::vector<std::string> args = {"design"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunQuenzel(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Field needs a newline before each label, including the one on the first line.
    const std::string report = "\n" + r.out;

    const std::vector<float> kernel = HostKernel(c.p);
    EXPECT_EQ(Field(report, "verdict"), "accepted");
    EXPECT_EQ(Field(report, "taps"), std::to_string(kernel.size()));
    // A symmetric kernel of N taps delays by (N - 1) / 2 frames, so 101 taps give 50. The cut at
    // the first space drops the unit before the texts are compared.
    EXPECT_EQ(Field(report, "latency").substr(0, Field(report, "latency").find(' ')),
              std::to_string((kernel.size() - 1) / 2));

    const auto db = [&](double hz) {
        return 20 * std::log10(Magnitude(kernel, static_cast<double>(c.p.Fs), hz));
    };
    // The tolerance lies just above 0.005 dB, the most that rounding to two decimals can move a
    // value.
    EXPECT_NEAR(DbField(report, "at DC"), db(0.0), 0.006);
    EXPECT_NEAR(DbField(report, "at Fc1"), db(static_cast<double>(c.p.Fc1)), 0.006);
    EXPECT_NEAR(DbField(report, "at Nyquist"), db(static_cast<double>(c.p.Fs) / 2.0), 0.006);
    // This relies on the enum order: Bandpass and Bandstop come after the types with a single
    // corner.
    if (c.p.FilterType >= Bandpass) {
        EXPECT_NEAR(DbField(report, "at Fc2"), db(static_cast<double>(c.p.Fc2)), 0.006);
    }

    // At each printed -6 dB frequency the kernel is 6 dB below the gain.
    std::istringstream list(Field(report, "-6 dB at"));
    std::string item;
    int crossings = 0;
    while (std::getline(list, item, ',')) {
        const double hz = std::stod(item);
        // Subtracting the gain makes the level relative. In the case with gain 2, which is 6.02
        // dB, the absolute level at a crossing is about 0.02 dB.
        EXPECT_NEAR(db(hz) - 20 * std::log10(static_cast<double>(c.p.Gain)), -6.0, 0.05) << hz;
        ++crossings;
    }
    // Without this count an empty list would pass, because the loop would check nothing.
    EXPECT_EQ(crossings, c.p.FilterType >= Bandpass ? 2 : 1);
}

TEST(DesignDefaults, AreTheHostLibrarysLoadTimeSet) {
    // Nothing has set parameters in this process yet.
    FilterParameters loaded{};
    fnFiltersGetParameters(&loaded);
    const FilterParameters cli = LoadTimeDefaults();
    // The bytes are compared, so the fields must match exactly, with no rounding allowed.
    EXPECT_EQ(std::memcmp(&loaded, &cli, sizeof cli), 0);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sets, DesignReport, ::testing::ValuesIn(DesignCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The parameterised tests run under "Sets/DesignReport", which lets this plain test use the bare
// suite name beside them.
TEST(DesignReport, ShowsTheLibrarysExactRejectionMessage) {
    ScratchDirectory dir;
    const RunResult r = RunQuenzel({"design", "--type", "bandpass", "--fc1", "5000", "--fc2",
                                    "4000", "--plot", dir / "p.svg", "--csv", dir / "p.csv"});
    EXPECT_EQ(r.exitCode, 2);
    // The report keeps the library's line breaks, whereas stderr folds the same message into one
    // line.
    EXPECT_NE(
        r.out.find("verdict:      rejected: Wrong second corner frequency (Fc2) specified.\n\n"
                   "CONDITION: 0 < Fc1 < Fc2 < Sampling Frequency /2\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(
        r.err,
        "quenzel: error: the library rejected the parameters: Wrong second corner frequency (Fc2) "
        "specified. CONDITION: 0 < Fc1 < Fc2 < Sampling Frequency /2\n"
        "quenzel: Fc2 is 4000 Hz (--fc2); it must lie in Fc1 5000 Hz < Fc2 <= Fs/2 = 22050 Hz\n");
    // Both output files were asked for, yet a rejected design must write neither.
    EXPECT_TRUE(dir.Entries().empty());
}

// Collects the elements of an SVG document and fails on malformed XML.
struct SvgDocument {
    std::vector<std::map<std::string, std::string>> polylines;
    // Counts start tags; the handler uses it to tell the root from the elements inside it.
    int elements = 0;
    std::string root;
};

SvgDocument ParseSvg(const std::string& text) {
    SvgDocument doc;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &doc);
    // Expat takes a plain C function pointer, so the lambda captures nothing and reaches doc
    // through the user data. The calls happen inside XML_Parse, while doc is alive.
    XML_SetStartElementHandler(parser,
                               [](void* data, const XML_Char* name, const XML_Char** attributes) {
                                   auto& d = *static_cast<SvgDocument*>(data);
                                   if (d.elements++ == 0) d.root = name;
                                   if (std::string(name) != "polyline") return;
                                   std::map<std::string, std::string> a;
                                   // Expat passes names and values in turn, ended by a null
                                   // pointer, hence the step of 2.
                                   for (int i = 0; attributes[i] != nullptr; i += 2)
                                       a[attributes[i]] = attributes[i + 1];
                                   d.polylines.push_back(a);
                               });
    // The final 1 marks the text as complete, so an element left open counts as an error.
    const bool ok =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    // The error code belongs to the parser and has to be read before the parser is freed.
    const std::string error = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    // A fatal assertion needs a void function, so this records a failure and still returns what
    // was collected.
    if (!ok) ADD_FAILURE() << "malformed SVG: " << error;
    return doc;
}

TEST(DesignFiles, CsvAndSvgHoldOnePointPerFrequency) {
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear axis" : "log axis");
        ScratchDirectory dir;
        std::vector<std::string> args = {"design",      "--type",   "bandpass",   "--fc1",
                                         "1000",        "--fc2",    "5000",       "--window",
                                         "hamming",     "--points", "257",        "--csv",
                                         dir / "r.csv", "--plot",   dir / "r.svg"};
        if (linear) args.push_back("--linear");
        const RunResult r = RunQuenzel(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const std::vector<float> kernel =
            HostKernel({1, Bandpass, Hamming, 44100, 1000, 5000, 1, 2000});
        std::istringstream csv(ReadBytes(dir / "r.csv"));
        std::string line;
        std::getline(csv, line);
        EXPECT_EQ(line, "frequency_hz,magnitude,magnitude_db,phase_deg");
        std::vector<double> frequencies;
        while (std::getline(csv, line)) {
            double hz = 0, magnitude = 0, db = 0, phase = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &hz, &magnitude, &db, &phase), 4)
                << line;
            // The relative part suits the passband and the absolute part the stopband, where the
            // magnitude nears 0 and a relative limit would shrink to nothing.
            EXPECT_NEAR(magnitude, Magnitude(kernel, 44100, hz), 1e-7 + 1e-6 * magnitude) << hz;
            EXPECT_GT(phase, -180.0 - 1e-9);
            EXPECT_LE(phase, 180.0 + 1e-9);
            if (!frequencies.empty()) {
                EXPECT_GT(hz, frequencies.back());
            }
            frequencies.push_back(hz);
        }
        ASSERT_EQ(frequencies.size(), 257u);
        // A log axis cannot show 0 Hz, so it starts at 10 Hz; both axes end at Fs/2.
        EXPECT_DOUBLE_EQ(frequencies.front(), linear ? 0.0 : 10.0);
        EXPECT_DOUBLE_EQ(frequencies.back(), 22050.0);

        const SvgDocument svg = ParseSvg(ReadBytes(dir / "r.svg"));
        EXPECT_EQ(svg.root, "svg");
        ASSERT_EQ(svg.polylines.size(), 1u);
        std::istringstream points(svg.polylines[0].at("points"));
        std::string point;
        std::vector<double> xs;
        while (points >> point) {
            double x = 0, y = 0;
            ASSERT_EQ(std::sscanf(point.c_str(), "%lf,%lf", &x, &y), 2) << point;
            EXPECT_TRUE(x >= 0 && x <= 800 && y >= 0 && y <= 450) << point;
            if (!xs.empty()) {
                // 257 points across at most 800 units lie about 3 apart on average, so x has to
                // rise at every step, even where a log axis crowds them.
                EXPECT_GT(x, xs.back());
            }
            xs.push_back(x);
        }
        EXPECT_EQ(xs.size(), 257u);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"r.csv", "r.svg"}));
    }
}

}  // namespace
}  // namespace quenzel::cli
