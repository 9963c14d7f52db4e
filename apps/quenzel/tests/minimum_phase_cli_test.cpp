// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// --phase minimum: the design's magnitude with nearly no delay, held to
// scipy.signal.minimum_phase (Debian's /usr/bin/python3), whose homomorphic
// result has the square root of the magnitude; and a filtered file that is
// numpy's convolution with those taps, not shifted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

TEST(MinimumPhase, KeepsTheMagnitudeAsScipyFindsItAndPutsTheEnergyFirst) {
    ScratchDirectory dir;
    // Kaiser designs: a rectangular window's zeros on the unit circle leave
    // the minimum phase ill-conditioned for any method.
    const std::vector<std::vector<std::string>> designs = {
        {"--fc1", "5k", "--df", "2k", "--window", "kaiser"},
        {"--type", "bandpass", "--fc1", "1k", "--fc2", "6k", "--window", "kaiser", "--df", "800"},
    };
    std::string names;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        for (const std::string phase : {"linear", "minimum"}) {
            std::vector<std::string> args = {
                "design",  "-q",  "--fs",        "48k",
                "--phase", phase, "--save-taps", dir / (phase + std::to_string(i) + ".npy")};
            args.insert(args.end(), designs[i].begin(), designs[i].end());
            const RunResult r = RunQuenzel(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        names += std::to_string(i) + ", ";
    }
    const RunResult report = RunQuenzel({"design", "--fs", "48k", "--phase", "minimum"});
    EXPECT_NE(report.out.find("phase:        minimum"), std::string::npos) << report.out;

    EXPECT_EQ(RunPython(dir, R"(
import sys, numpy, scipy.signal as signal
d = sys.argv[1]
for i in [)" + names + R"(]:
    lin = numpy.load(d + '/linear%d.npy' % i).astype(numpy.float64)
    mine = numpy.load(d + '/minimum%d.npy' % i).astype(numpy.float64)
    assert len(mine) == len(lin), (len(mine), len(lin))
    n = 1 << 16
    H, M = abs(numpy.fft.rfft(lin, n)), abs(numpy.fft.rfft(mine, n))
    # scipy's homomorphic minimum phase has about the square root of |H|.
    S = abs(numpy.fft.rfft(signal.minimum_phase(lin, method='homomorphic', n_fft=1 << 18), n))
    peak = H.max()
    assert numpy.max(abs(M - H)) < 1e-4 * peak, ('|H| kept', i, numpy.max(abs(M - H)) / peak)
    assert numpy.max(abs(M - S * S)) < 1e-2 * peak, ('scipy', i, numpy.max(abs(M - S * S)) / peak)
    # The energy first: its centre near the start, the linear kernel's in the middle.
    centre = lambda h: numpy.sum(numpy.arange(len(h)) * h ** 2) / numpy.sum(h ** 2) / len(h)
    assert centre(mine) < 0.15 and abs(centre(lin) - 0.5) < 0.01, (i, centre(mine), centre(lin))
print('ok')
)"),
              "ok\n");

    // A file through it: numpy's convolution with the same taps, its start
    // not cut (nothing to remove), the length kept.
    Sox("-n -r 48000 -c 2 -e floating-point -b 32 " + dir / "in.wav" +
        " synth 0.5 pinknoise vol 0.5");
    const RunResult r = RunQuenzel({"filter", dir / "in.wav", dir / "out.wav", "--fc1", "5k",
                                    "--df", "2k", "--window", "kaiser", "--phase", "minimum"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("minimum phase: nearly no delay, none removed"), std::string::npos)
        << r.out;
    EXPECT_EQ(RunPython(dir, R"(
import sys, numpy, soundfile
d = sys.argv[1]
x, _ = soundfile.read(d + '/in.wav', dtype='float32')
y, _ = soundfile.read(d + '/out.wav', dtype='float64')
h = numpy.load(d + '/minimum0.npy').astype(numpy.float64)
assert y.shape == x.shape, y.shape
for c in range(2):
    want = numpy.convolve(x[:, c].astype(numpy.float64), h)[:len(x)]
    assert numpy.max(abs(y[:, c] - want)) < 1e-5, numpy.max(abs(y[:, c] - want))
print('ok')
)"),
              "ok\n");
}

}  // namespace
}  // namespace quenzel::cli
