// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel filter --raw RATE,CHANNELS,FORMAT`: headerless samples made by
// sox's -t raw, from a file and from a pipe, filter to the same samples as
// the same sound in a WAV file sox wrote; layouts that cannot be are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Runs one sound through the program three ways, as a WAV file, a raw file and a raw pipe, and
// holds both raw runs to the WAV run bit for bit. The layouts vary rate, channel count, sample
// width, signedness and byte order, so a misread field shows up in the header or in the samples.
TEST(FilterRaw, GivesWhatTheSameSoundInAWavFileGives) {
    ScratchDirectory dir;
    struct Case {
        std::string layout;
        std::string sox;  // sox's description of the same samples
    };
    const Case cases[] = {
        {"48k,2,pcm16", "-r 48000 -c 2 -b 16 -e signed -L"},
        {"44100,1,floatbe", "-r 44100 -c 1 -b 32 -e floating-point -B"},
        {"8k,3,pcm24le", "-r 8000 -c 3 -b 24 -e signed -L"},
        {"22050,2,u8", "-r 22050 -c 2 -b 8 -e unsigned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Sox("-n " + c.sox + " -t raw '" + dir / "in.raw" + "' synth 0.5 pinknoise vol 0.5");
        // The WAV is converted from in.raw, not synthesised a second time, so both inputs hold the
        // very same noise.
        Sox(c.sox + " -t raw '" + dir / "in.raw" + "' '" + dir / "in.wav" + "'");
        // Float output without dither keeps rounding to integer codes from hiding small
        // differences.
        ASSERT_EQ(RunQuenzel({"filter", "-q", "--dither", "none", "--format", "float",
                              dir / "in.wav", dir / "from-wav.wav"})
                      .exitCode,
                  0);
        const RunResult r = RunQuenzel({"filter", "-q", "--dither", "none", "--format", "float",
                                        "--raw", c.layout, dir / "in.raw", dir / "from-raw.wav"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A shell pipe returns the status of its last command, here the program's.
        ASSERT_EQ(Shell("cat '" + dir / "in.raw" + "' | " + Program() +
                        " filter -q --dither none --format float --raw " + c.layout + " - '" +
                        dir / "from-pipe.wav" + "'"),
                  0);
        const Sound expected = ReadSound(dir / "from-wav.wav");
        // Empty outputs would match each other and prove nothing.
        ASSERT_GT(expected.frames(), 0);
        for (const std::string name : {"from-raw.wav", "from-pipe.wav"}) {
            const Sound got = ReadSound(dir / name);
            EXPECT_EQ(got.info.samplerate, expected.info.samplerate) << name;
            EXPECT_EQ(got.info.channels, expected.info.channels) << name;
            // The sizes must agree first, because memcmp reads got's length from both buffers.
            ASSERT_EQ(got.samples.size(), expected.samples.size()) << name;
            EXPECT_EQ(std::memcmp(got.samples.data(), expected.samples.data(),
                                  got.samples.size() * sizeof(float)),
                      0)
                << name;
        }
    }
}

TEST(FilterRaw, RefusesALayoutThatCannotBe) {
    ScratchDirectory dir;
    Sox("-n -r 48000 -c 2 -b 16 -e signed -t raw '" + dir / "in.raw" + "' synth 0.1 sine 440");
    // 44.1 is refused although 44100 and 48k are taken, and 0 channels lies just below the lowest
    // count.
    const std::pair<std::string, std::string> cases[] = {
        {"48k,2", "three fields are needed, there are 2"},
        {"48k,2,pcm12", "unknown format 'pcm12'"},
        {"fast,2,pcm16", "'fast' is not a sample rate in whole Hz"},
        {"44.1,2,pcm16", "'44.1' is not a sample rate in whole Hz"},
        {"48k,0,pcm16", "'0' is not a channel count from 1 to 1024"},
    };
    for (const auto& [layout, message] : cases) {
        const RunResult r =
            RunQuenzel({"filter", "--raw", layout, dir / "in.raw", dir / "out.wav"});
        // 64 is the conventional status for a usage error. The cases share one directory, so an
        // out.wav left by one would fail the later ones too.
        EXPECT_EQ(r.exitCode, 64) << layout;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(dir / "out.wav"));
    }
}

}  // namespace
}  // namespace quenzel::cli
