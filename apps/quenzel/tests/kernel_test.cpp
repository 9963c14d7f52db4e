// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel filter --kernel FILE`: the user's taps, from every form a user has
// them in (written here by numpy, Python's soundfile and the program's own
// --save-taps), against numpy's convolution of the same taps; aligned by the
// centre tap, or kept with --host-latency; and the files it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Works in three steps that share one scratch directory: a script writes the sound and the kernel
// files, the program filters the sound twice through each kernel, and a second script reads the
// same kernels back and compares every output with its own convolution. File names are the only
// link between the steps.
TEST(FilterKernel, EveryFormFiltersAsNumpyConvolvesTheSameTaps) {
    ScratchDirectory dir;
    // The fixed seed gives the same noise and taps on every run. `odd` has 31 taps and `even` has
    // 8, so both parities of the centre are covered. Each script prints ok as its last statement,
    // so one that raised before it cannot give "ok\n".
    ASSERT_EQ(RunPython(dir, R"(
import sys, numpy, soundfile
d = sys.argv[1]
rng = numpy.random.default_rng(3)
x = (rng.uniform(-0.5, 0.5, (20000, 2))).astype(numpy.float32)
soundfile.write(d + '/in.wav', x, 48000, subtype='FLOAT')
odd = (rng.standard_normal(31) * 0.1).astype(numpy.float32)
even = (rng.standard_normal(8) * 0.2).astype(numpy.float32)
numpy.save(d + '/odd.npy', odd)
numpy.save(d + '/odd64.npy', odd.astype(numpy.float64))
numpy.save(d + '/column.npy', even.reshape(-1, 1))
numpy.savetxt(d + '/even.txt', even)
with open(d + '/odd.csv', 'w') as f:
    f.write('tap\n' + '\n'.join(repr(float(v)) for v in odd) + '\n')
with open(d + '/even.csv', 'w') as f:
    f.write(','.join(repr(float(v)) for v in even) + '\n')
# As Notepad saves UTF-8: a byte order mark first.
with open(d + '/bom.taps', 'w', encoding='utf-8-sig', newline='\r\n') as f:
    f.write('\n'.join(repr(float(v)) for v in odd) + '\n')
soundfile.write(d + '/ir.wav', odd, 48000, subtype='FLOAT')
soundfile.write(d + '/ir.flac', numpy.round(even * 32767) / 32768, 48000, subtype='PCM_16')
print('ok')
)"),
              "ok\n");
    // The program's own taps file, as --save-taps writes it.
    ASSERT_EQ(RunQuenzel({"design", "-q", "--fs", "48k", "--fc1", "5k", "--df", "3k", "--save-taps",
                          dir / "saved.txt"})
                  .exitCode,
              0);

    // Each name must be written by one of the steps above, and its ending must be one that taps()
    // in the script below can load: the ending alone picks the loader there.
    const std::vector<std::string> kernels = {"odd.npy",   "odd64.npy", "column.npy", "even.txt",
                                              "odd.csv",   "even.csv",  "ir.wav",     "ir.flac",
                                              "saved.txt", "bom.taps"};
    // Grows into the inside of a Python list, such as 'odd.npy', 'odd64.npy', and is pasted
    // between the brackets of the script below. Python accepts the trailing comma.
    std::string list;
    for (const std::string& k : kernels) {
        // Both alignments of one kernel: odd.npy gives odd.npy.wav and odd.npy.kept.wav, names
        // that the script puts together again by the same rule.
        for (const bool hostLatency : {false, true}) {
            const std::string out = k + (hostLatency ? ".kept.wav" : ".wav");
            std::vector<std::string> args = {"filter", dir / "in.wav", dir / out, "--kernel",
                                             dir / k};
            // Kept latency is compared with the convolution from its first sample, the default
            // from sample (taps - 1) // 2 on: 15 for the 31 taps, 3 for the 8. Both are cut to the
            // input's 20000 frames.
            if (hostLatency) args.push_back("--host-latency");
            const RunResult r = RunQuenzel(args);
            // Fatal, since the script below opens every output.
            ASSERT_EQ(r.exitCode, 0) << k << r.err;
            EXPECT_NE(r.out.find("your own taps, from " + dir / k), std::string::npos) << r.out;
            list += "'" + k + "', ";
        }
    }
    // Single precision against double: within a few float roundings of the sum.
    EXPECT_EQ(RunPython(dir, R"(
import sys, numpy, soundfile
d = sys.argv[1]
x, _ = soundfile.read(d + '/in.wav', dtype='float32')
def taps(name):
    if name.endswith('.npy'): return numpy.load(d + '/' + name).astype(numpy.float32).ravel()
    if name.endswith('.txt'): return numpy.loadtxt(d + '/' + name, dtype=numpy.float32)
    if name.endswith('.taps'):
        with open(d + '/' + name, encoding='utf-8-sig') as f:
            return numpy.array(f.read().split(), dtype=numpy.float32)
    if name.endswith('.csv'):
        t = numpy.genfromtxt(d + '/' + name, delimiter=',', dtype=numpy.float32)
        return t[~numpy.isnan(t)].ravel()
    return soundfile.read(d + '/' + name, dtype='float32')[0]
for name in [)" + list + R"(]:
    h = taps(name).astype(numpy.float64)
    delay = (len(h) - 1) // 2
    for kept in (False, True):
        y, _ = soundfile.read(d + '/' + name + ('.kept.wav' if kept else '.wav'), dtype='float64')
        assert y.shape == x.shape, (name, y.shape)
        for c in range(2):
            full = numpy.convolve(x[:, c].astype(numpy.float64), h)
            want = full[:len(x)] if kept else full[delay:delay + len(x)]
            error = numpy.max(numpy.abs(y[:, c] - want))
            assert error < 1e-6 * max(1.0, numpy.sum(numpy.abs(h))), (name, kept, c, error)
print('ok')
)"),
              "ok\n");
}

// Each case adds options to one otherwise valid command and expects an exit code, a piece of the
// error text and an untouched OUT.
TEST(FilterKernel, RefusesWhatIsNotOneRowOfFiniteTaps) {
    ScratchDirectory dir;
    // A sound input, so that a refusal comes from the kernel or the options.
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(1000, 0.5f, 16, 4u));
    // Four interleaved values in two channels: two frames.
    WriteSound(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
               {0.5f, 0.5f, 0.25f, 0.25f});
    // Two rows of two values are neither one row nor one column, unlike the single row of even.csv
    // above.
    std::ofstream(dir / "two.csv") << "0.1,0.2\n0.3,0.4\n";
    std::ofstream(dir / "word.txt") << "0.5\nhalf\n";
    // Expected to be refused as not finite, while word.txt is refused as not a number, so the two
    // faults keep separate messages.
    std::ofstream(dir / "nan.txt") << "0.5\nnan\n";
    std::ofstream(dir / "empty.txt") << "# nothing\n";
    // One fault in each file: int.npy has a good shape but integer values, matrix.npy has float32
    // values but three rows of two.
    ASSERT_EQ(RunPython(dir, R"(
import sys, numpy
numpy.save(sys.argv[1] + '/int.npy', numpy.arange(5, dtype=numpy.int16))
numpy.save(sys.argv[1] + '/matrix.npy', numpy.ones((3, 2), dtype=numpy.float32))
print('ok')
)"),
              "ok\n");
    // Not a sound file at all, so anything the program writes here shows up in the comparison
    // below.
    std::ofstream(dir / "out.wav") << "precious";
    struct Case {
        std::vector<std::string> extra;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for a kernel that cannot be used, 64 for options that exclude each other.
    // No in.txt is ever made, yet its case expects the message about the options and not "cannot
    // read it".
    const Case cases[] = {
        {{"--kernel", dir / "stereo.wav"},
         1,
         "an impulse response must be mono; it has 2 channels"},
        {{"--kernel", dir / "two.csv"}, 1, "has 2 rows of 2 values"},
        {{"--kernel", dir / "word.txt"}, 1, "line 2 is not a list of numbers: half"},
        {{"--kernel", dir / "nan.txt"}, 1, "holds a tap that is not finite"},
        {{"--kernel", dir / "empty.txt"}, 1, "holds no taps"},
        {{"--kernel", dir / "int.npy"}, 1, "taps must be float32 or float64"},
        {{"--kernel", dir / "matrix.npy"}, 1, "the taps must be one row or one column"},
        {{"--kernel", dir / "missing.npy"}, 1, "cannot read it"},
        {{"--kernel", dir / "in.txt", "--fc1", "3k"}, 64, "excludes"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"filter", dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = RunQuenzel(args);
        // Element 1 is the kernel's path in every case; a new case must keep --kernel and its file
        // first for this output to make sense.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.extra[1] << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checked after each run, so the case that damaged the file is the one that fails.
        EXPECT_EQ(ReadBytes(dir / "out.wav"), "precious");
    }
}

}  // namespace
}  // namespace quenzel::cli
