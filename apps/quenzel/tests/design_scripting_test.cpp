// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel design` for scripts: --json read back by Python's json, the taps
// written by --save-taps (text and .npy) equal to the engine's, --atten
// against scipy.signal.kaiserord, --taps/--beta, 3k and --gain-db, and -q.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "design/filter_design.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// strtof rounds the decimal text straight to float, which avoids a second rounding through double.
// A line that holds no number is not skipped but becomes a 0 tap, so it shows up as a wrong count
// or value.
std::vector<float> ReadTapsText(const std::string& path) {
    std::istringstream in(ReadBytes(path));
    std::vector<float> taps;
    for (std::string line; std::getline(in, line);)
        taps.push_back(std::strtof(line.c_str(), nullptr));
    return taps;
}

// The sizes are compared first, so memcmp cannot read past the shorter vector. Comparing bits is
// stricter than ==: 0 and -0 differ, and a NaN equals only the same NaN.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(DesignJson, IsOneObjectWithTheReportsFiguresAndTheTapsFilesHoldTheKernel) {
    ScratchDirectory dir;
    // The frequencies are written with units here and as plain numbers for DesignFilter below, so
    // the test also covers how "1k", "4kHz" and "48k" are read.
    const RunResult r = RunQuenzel({"design", "--json", "--type", "bandpass", "--fc1", "1k",
                                    "--fc2", "4kHz", "--window", "hamming", "--df", "500", "--fs",
                                    "48k", "--save-taps", dir / "taps.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(dir / "report.json") << r.out;
    // The same design is saved once more, now as .NPY. The capital letters check that the
    // extension is recognised whatever its case.
    ASSERT_EQ(RunQuenzel({"design", "-q", "--type", "bandpass", "--fc1", "1k", "--fc2", "4kHz",
                          "--window", "hamming", "--df", "500", "--fs", "48k", "--save-taps",
                          dir / "taps.NPY"})
                  .exitCode,
              0);

    const FilterDesign design = DesignFilter({1, Bandpass, Hamming, 48000, 1000, 4000, 1, 500});
    ASSERT_TRUE(design.accepted());
    // Equal bits mean that the text carries enough digits for each float to survive being written
    // and read again.
    EXPECT_TRUE(SameBits(ReadTapsText(dir / "taps.txt"), design.kernel));

    // The transform of 2^20 points puts the bins about 0.046 Hz apart, so interpolating between
    // them is accurate enough for these limits. Adding 6 to the level works because the gain is 1,
    // or 0 dB. The stopband peak is searched in the bands the report itself names. "ok" is printed
    // last, so it appears only if no assertion failed.
    const std::string check = RunPython(dir, R"(
import json, sys, numpy
d = sys.argv[1]
j = json.load(open(d + '/report.json'))
text = numpy.loadtxt(d + '/taps.txt', dtype=numpy.float32)
npy = numpy.load(d + '/taps.NPY')
assert npy.dtype == numpy.float32 and npy.shape == text.shape, (npy.dtype, npy.shape)
assert (npy.view(numpy.uint32) == text.view(numpy.uint32)).all(), 'npy differs from text'
assert j['verdict'] == 'accepted' and j['message'] == 'No Error', j
assert j['taps'] == len(text) and j['latency_frames'] == (len(text) - 1) // 2, j
assert j['fs_hz'] == 48000 and j['fc1_hz'] == 1000 and j['fc2_hz'] == 4000, j
h = numpy.fft.rfft(text.astype(numpy.float64), 1 << 20)
f = numpy.fft.rfftfreq(1 << 20, 1 / 48000)
def level(hz): return 20 * numpy.log10(abs(numpy.interp(hz, f, abs(h))))
assert len(j['minus_6db_hz']) == 2 and len(j['minus_3db_hz']) == 2, j
for hz in j['minus_6db_hz']: assert abs(level(hz) + 6) < 0.05, (hz, level(hz))
assert abs(j['level_db']['fc1'] - level(1000)) < 0.01, j['level_db']
peak = max(20 * numpy.log10(abs(h[(f >= lo) & (f <= hi)])).max() for lo, hi in j['stopband']['bands_hz'])
assert abs(j['stopband']['peak_db'] - peak) < 0.01, (j['stopband'], peak)
print('ok')
)");
    EXPECT_EQ(check, "ok\n");
}

// design --kernel: the user's taps (scipy's firwin, here as a mono sound
// file at 44.1 kHz and as .npy) measured as numpy measures them.
TEST(DesignKernel, ReportsYourOwnTapsAsNumpyMeasuresThem) {
    ScratchDirectory dir;
    // float32 taps stored with subtype FLOAT lose nothing, so both files hold the same
    // coefficients and bp.npy can serve as the reference for either.
    ASSERT_EQ(RunPython(dir, R"(
import sys, numpy, scipy.signal, soundfile
d = sys.argv[1]
h = scipy.signal.firwin(101, [2000, 6000], pass_zero=False, fs=44100).astype(numpy.float32)
numpy.save(d + '/bp.npy', h)
soundfile.write(d + '/bp.wav', h, 44100, subtype='FLOAT')
print('ok')
)"),
              "ok\n");
    for (const char* kernel : {"bp.wav", "bp.npy"}) {
        SCOPED_TRACE(kernel);
        // Both passes write the same report, CSV and SVG names, so the second replaces the files
        // that the first has already had checked.
        std::vector<std::string> args = {"design", "--json",       "--kernel", dir / kernel,
                                         "--csv",  dir / "bp.csv", "--plot",   dir / "bp.svg"};
        // A sound file carries its rate; other forms take --fs.
        if (std::string(kernel) == "bp.npy") args.insert(args.end(), {"--fs", "44.1k"});
        const RunResult r = RunQuenzel(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ofstream(dir / "report.json") << r.out;
        // Taps from a user come with no stated gain, so the -6 dB points are measured from the
        // kernel's own peak rather than from 0 dB. The floor of 1e-300 keeps the logarithm finite
        // where the response is exactly 0. The expected latency is (101 - 1) / 2 = 50.
        EXPECT_EQ(RunPython(dir, R"(
import json, sys, numpy
d = sys.argv[1]
j = json.load(open(d + '/report.json'))
h = numpy.load(d + '/bp.npy').astype(numpy.float64)
assert j['fs_hz'] == 44100 and j['taps'] == 101 and j['latency_frames'] == 50, j
H = numpy.fft.rfft(h, 1 << 20)
f = numpy.fft.rfftfreq(1 << 20, 1 / 44100)
db = 20 * numpy.log10(numpy.maximum(abs(H), 1e-300))
assert abs(j['level_db']['nyquist'] - db[-1]) < 0.01, (j['level_db'], db[-1])
assert abs(j['peak_db'] - db.max()) < 0.01, (j['peak_db'], db.max())
assert len(j['minus_6db_hz']) == 2, j
for hz in j['minus_6db_hz']:
    assert abs(numpy.interp(hz, f, db) - (db.max() - 6)) < 0.05, hz
csv = numpy.genfromtxt(d + '/bp.csv', delimiter=',', names=True)
want = 20 * numpy.log10(abs(numpy.interp(csv['frequency_hz'], f, abs(H))))
assert numpy.max(abs(csv['magnitude_db'] - want)) < 0.01
assert open(d + '/bp.svg').read().lstrip().startswith('<')
print('ok')
)"),
                  "ok\n");
    }
    // Options of a design make no sense beside it.
    EXPECT_EQ(RunQuenzel({"design", "--kernel", dir / "bp.npy", "--fc1", "1k"}).exitCode, 64);
}

TEST(DesignJson, ReportsARejectionWithTheLibrarysMessageAndTheHint) {
    ScratchDirectory dir;
    // 30 kHz lies above half the default rate, 22050 Hz. The exit code reports the rejection while
    // stdout still carries a complete JSON object.
    const RunResult r = RunQuenzel({"design", "--json", "--fc1", "30k"});
    EXPECT_EQ(r.exitCode, 2);
    std::ofstream(dir / "report.json") << r.out;
    // The raw string hands \n to Python as two characters, and Python turns them into the line
    // breaks that the JSON message keeps. A rejected design has no kernel, so taps is null.
    EXPECT_EQ(RunPython(dir, R"(
import json, sys
j = json.load(open(sys.argv[1] + '/report.json'))
assert j['verdict'] == 'rejected', j
assert j['message'] == 'Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2', j
assert 'Fc1 is 30000 Hz (--fc1)' in j['hint'] and j['taps'] is None, j
print('ok')
)"),
              "ok\n");
}

TEST(DesignAtten, PicksTapsAndBetaAsScipyKaiserord) {
    struct Case {
        // The values stay text because the same characters go to the command line and into the
        // Python table, with no number formatting between them.
        const char* atten;
        const char* df;
        const char* fs;
    };
    // The attenuations fall in each range of Kaiser's beta formula: above 50 dB, between 21 and
    // 50, and at 21 or below, where beta is 0. 8 dB is the lowest that kaiserord accepts.
    const Case cases[] = {{"80", "200", "44100"},  {"60", "1000", "48000"}, {"30", "500", "16000"},
                          {"21", "2000", "44100"}, {"120", "100", "96000"}, {"8", "3000", "44100"}};
    ScratchDirectory dir;
    std::string table;
    for (const Case& c : cases) {
        // The corner of 5000 Hz is valid for all of these rates; the lowest, 16000 Hz, allows up
        // to 8000 Hz.
        const RunResult r = RunQuenzel(
            {"design", "--json", "--atten", c.atten, "--df", c.df, "--fs", c.fs, "--fc1", "5000"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The file is named by attenuation alone, and Python finds it again with %d, so each case
        // needs its own whole number.
        std::ofstream(dir / (std::string("atten-") + c.atten + ".json")) << r.out;
        table += std::string("(") + c.atten + ", " + c.df + ", " + c.fs + "),";
    }
    // kaiserord takes the width as a fraction of Fs/2. Its count is raised to the next odd number:
    // 8 dB with 3000 Hz at 44100 Hz gives 2, which becomes 3. The beta limit is relative above 1
    // and absolute below, so it still works where beta is 0.
    EXPECT_EQ(RunPython(dir, "cases = [" + table + "]\n" + R"(
import json, sys
from scipy.signal import kaiserord
for atten, df, fs in cases:
    j = json.load(open('%s/atten-%d.json' % (sys.argv[1], atten)))
    n, beta = kaiserord(atten, df / (0.5 * fs))
    n += 1 - n % 2  # the designers need a centre tap
    assert j['taps'] == n, (atten, j['taps'], n)
    assert j['window'] == 'kaiser', j
    assert abs(j['kaiser_beta'] - beta) <= 1e-6 * max(1, beta), (atten, j['kaiser_beta'], beta)
print('ok')
)"),
              "ok\n");
}

TEST(DesignExplicit, TapsAndBetaGiveTheEnginesExplicitDesign) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        FilterParameters p;
        // 0 means that args give no --taps; the count is then taken from DesignFilter.
        int32_t taps;
        float beta;
    };
    // The second case names no window, yet p has Kaiser, because --beta alone selects it. dF stays
    // at its default of 2000 in all three, also where --taps sets the count.
    const Case cases[] = {
        {{"--taps", "101", "--window", "hann"},
         {1, Lowpass, Hann, 44100, 3000, 0, 1, 2000},
         101,
         6.76f},
        {{"--taps", "301", "--beta", "9.5", "--type", "highpass", "--fc1", "2k"},
         {1, Highpass, Kaiser, 44100, 2000, 0, 1, 2000},
         301,
         9.5f},
        // --beta alone keeps the count the host's rule gives for dF.
        {{"--beta", "3", "--window", "kaiser"},
         {1, Lowpass, Kaiser, 44100, 3000, 0, 1, 2000},
         0,
         3.0f},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"design", "-q", "--save-taps", dir / "t.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuenzel(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "") << "-q";
        const int32_t taps = c.taps != 0 ? c.taps : DesignFilter(c.p).taps();
        QuenzelFilter* design = quenzel_filter_create_designed(&c.p, taps, c.beta, nullptr);
        ASSERT_NE(design, nullptr);
        const float* kernel = quenzel_filter_taps(design);
        // The tap pointer comes from the handle, so the taps are copied and compared before the
        // handle is freed. EXPECT does not leave the test, so the free below runs even after a
        // mismatch.
        EXPECT_TRUE(SameBits(ReadTapsText(dir / "t.txt"),
                             std::vector<float>(kernel, kernel + quenzel_filter_tap_count(design))))
            << c.args[1];
        quenzel_filter_free(design);
    }
}

TEST(DesignQuantities, KiloHertzAndDecibelsMeanWhatTheySay) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> written;
        std::vector<std::string> plain;
    };
    // Each pair has to give the same filter. "1500 Hz" is a single argument with a space in it. -6
    // dB is a factor of 0.501187 and +6 dB one of 1.995262, as to_string prints them.
    const Case cases[] = {
        {{"--fc1", "3k"}, {"--fc1", "3000"}},
        {{"--fc1", "2.5kHz"}, {"--fc1", "2500"}},
        {{"--fc1", "1500 Hz"}, {"--fc1", "1500"}},
        {{"--df", "0.5k", "--fs", "48kHz"}, {"--df", "500", "--fs", "48000"}},
        {{"--gain-db", "-6"}, {"--gain", std::to_string(std::pow(10.0, -6.0 / 20.0))}},
        {{"--gain-db", "+6dB"}, {"--gain", std::to_string(std::pow(10.0, 6.0 / 20.0))}},
    };
    for (const Case& c : cases) {
        for (const auto& [args, file] :
             {std::pair{c.written, dir / "a.txt"}, std::pair{c.plain, dir / "b.txt"}}) {
            std::vector<std::string> all = {"design", "-q", "--save-taps", file};
            all.insert(all.end(), args.begin(), args.end());
            // Every case reuses a.txt and b.txt, so the test stops at a failed run; otherwise it
            // would compare the taps of the case before.
            ASSERT_EQ(RunQuenzel(all).exitCode, 0) << args[0] << " " << args[1];
        }
        // --gain from to_string carries 6 digits: equal taps to float precision.
        const std::vector<float> a = ReadTapsText(dir / "a.txt");
        const std::vector<float> b = ReadTapsText(dir / "b.txt");
        ASSERT_EQ(a.size(), b.size()) << c.written[1];
        // The relative part covers the rounded gain, which scales all taps alike; the 1e-9 covers
        // taps close to 0.
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6f * std::fabs(b[i]) + 1e-9f) << c.written[1];
    }
}

TEST(Quiet, EverySubcommandPrintsNothingButWritesItsFiles) {
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(4000, 0.5f, 16, 1u));
    // Only filter reads the sound file written above. None of these designs earns a warning, so
    // stderr must be empty as well as stdout.
    const std::vector<std::vector<std::string>> runs = {
        {"filter", "-q", dir / "in.wav", dir / "out.wav"},
        {"design", "-q", "--csv", dir / "r.csv", "--plot", dir / "r.svg"},
        {"demo", "-q", dir / "demo"},
    };
    for (const auto& args : runs) {
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
    // Silence alone would also fit a command that did nothing, so the files are checked too.
    for (const char* file : {"out.wav", "r.csv", "r.svg", "demo/output.wav", "demo/response.svg"})
        EXPECT_TRUE(Exists(dir / file)) << file;
}

}  // namespace
}  // namespace quenzel::cli
