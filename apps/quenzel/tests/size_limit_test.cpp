// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A WAV file's sizes have 32 bits: past 4 GiB OUT becomes RF64, with a
// note, and reads back whole; a container with no 64-bit variant is refused
// before anything is written. The limit is lowered for the test through the
// program's QUENZEL_WAV_LIMIT_BYTES hook, so that a second of sound crosses it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

class SizeLimit : public ::testing::Test {
protected:
    void SetUp() override {
        Sox("-n -r 44100 -c 2 -b 16 " + dir / "in.wav" + " synth 1 pinknoise vol 0.5");
        // 176400 bytes of samples.
        setenv("QUENZEL_WAV_LIMIT_BYTES", "100000", 1);
    }
    void TearDown() override { unsetenv("QUENZEL_WAV_LIMIT_BYTES"); }
    ScratchDirectory dir;
};

TEST_F(SizeLimit, PastItAWavBecomesRf64WithANoteAndReadsBackWhole) {
    const RunResult r = RunQuenzel({"filter", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("note: " + dir / "out.wav" +
                         " needs 176.3 KiB, more than WAV's 32-bit sizes can hold "
                         "(97.7 KiB): writing RF64"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("output:  RF64 (RIFF 64)"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(dir / "out.wav").substr(0, 4), "RF64");
    const Sound rf64 = ReadSound(dir / "out.wav");
    EXPECT_EQ(rf64.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(rf64.frames(), 44100);

    // The same samples as the WAV written without the limit, by libsndfile
    // and by ffmpeg.
    unsetenv("QUENZEL_WAV_LIMIT_BYTES");
    ASSERT_EQ(RunQuenzel({"filter", "-q", dir / "in.wav", dir / "plain.wav"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "plain.wav").substr(0, 4), "RIFF");
    EXPECT_EQ(ReadSound(dir / "plain.wav").samples, rf64.samples);
    ASSERT_EQ(Shell("ffmpeg -loglevel error -i '" + dir / "out.wav" + "' -f s16le '" +
                    dir / "ffmpeg.raw" + "'"),
              0);
    EXPECT_EQ(ReadBytes(dir / "ffmpeg.raw"), WavData(ReadBytes(dir / "plain.wav")));
}

TEST_F(SizeLimit, PastItAContainerWithout64BitSizesIsRefusedBeforeWriting) {
    std::ofstream(dir / "out.aiff") << "kept";
    const RunResult r = RunQuenzel({"filter", "-q", dir / "in.wav", dir / "out.aiff"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("it needs 176.3 KiB, and AIFF (Apple/SGI) holds at most 97.7 KiB; write "
                         ".rf64, .w64 or .caf"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes(dir / "out.aiff"), "kept");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.wav", "out.aiff"}));
    // W64 and CAF have 64-bit sizes: written as asked.
    for (const char* name : {"out.w64", "out.caf"}) {
        const RunResult ok = RunQuenzel({"filter", "-q", dir / "in.wav", dir / name});
        EXPECT_EQ(ok.exitCode, 0) << ok.err;
        EXPECT_EQ(ReadSound(dir / name).frames(), 44100);
    }
}

}  // namespace
}  // namespace quenzel::cli
