// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Input that holds less than it promises, or cannot be decoded, is an error
// that leaves OUT as it was; --lenient filters what there is, with a
// warning. A stream whose header leaves its length open (what sox and
// ffmpeg write to a pipe) is not damaged, in a pipe or kept in a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Scrambles `count` bytes from `at` on, as a bad sector or a broken copy would.
void Scramble(const std::string& path, std::size_t at, std::size_t count) {
    std::string bytes = ReadBytes(path);
    // The length stays the same, and each byte in reach changes: x * 7 + 13 equals x modulo 256
    // only if 6x + 13 is a multiple of 256, which an odd number cannot be. The damage is the same
    // on every run.
    for (std::size_t i = at; i < at + count && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] * 7 + 13);
    std::ofstream(path, std::ios::binary) << bytes;
}

// One row of the table below. The test looks for `error` and `warning` right after the input's
// path, so both are pieces of a message; where a row does not pin the number of frames, its text
// stops before it.
struct DamageCase {
    const char* name;
    // Makes $D/<in>; one second of 16-bit stereo noise at 44.1 kHz, or as said.
    std::function<void(const ScratchDirectory&)> make;
    const char* in;
    const char* error;    // in strict mode's message
    const char* warning;  // with --lenient
};

// Sox arguments for one second of noise. Within this file the name hides the Noise function of the
// test support.
const char* const Noise = "synth 1 whitenoise vol 0.5";

const DamageCase DamageCases[] = {
    {"wav_cut_short",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 -b 16 " + d / "in.wav" + " " + Noise);
         // The header takes 44 bytes and a stereo 16-bit frame 4, so (100000 - 44) / 4 = 24989
         // frames are left of 44100.
         ASSERT_EQ(truncate((d / "in.wav").c_str(), 100000), 0);
     },
     "in.wav", "is truncated: its header promises 44100 frames, it holds 24989",
     "is truncated: its header promises 44100 frames, 24989 could be read"},
    {"aiff_cut_short",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 -b 16 " + d / "in.aiff" + " " + Noise);
         ASSERT_EQ(truncate((d / "in.aiff").c_str(), 100000), 0);
     },
     "in.aiff", "is truncated: its header promises 44100 frames, it holds ",
     "is truncated: its header promises 44100 frames, "},
    {"au_cut_short",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 -b 16 " + d / "in.au" + " " + Noise);
         // 24989 frames take 99956 bytes, so the expected text also fixes the header at 41 to 44
         // bytes.
         ASSERT_EQ(truncate((d / "in.au").c_str(), 100000), 0);
     },
     "in.au", "is truncated: its header promises 44100 frames, it holds 24989",
     "is truncated: its header promises 44100 frames, 24989 could be read"},
    {"w64_by_ffmpeg_cut_short",
     [](const ScratchDirectory& d) {
         // ffmpeg's sine source runs at 44100 Hz by default, so one second in 16-bit stereo is
         // 176400 bytes of samples, and a cut at 100000 bytes falls well inside them.
         ASSERT_EQ(
             Shell("ffmpeg -loglevel error -f lavfi -i sine=d=1 -ac 2 -c:a pcm_s16le -f w64 '" +
                   d / "in.w64" + "'"),
             0);
         ASSERT_EQ(truncate((d / "in.w64").c_str(), 100000), 0);
     },
     "in.w64", "is truncated: its header promises 44100 frames, it holds ",
     "is truncated: its header promises 44100 frames, "},
    {"rf64_by_ffmpeg_cut_short",
     [](const ScratchDirectory& d) {
         // Without this option ffmpeg would write a plain RIFF header for so short a file, and the
         // case would repeat the WAV one.
         ASSERT_EQ(Shell("ffmpeg -loglevel error -f lavfi -i sine=d=1 -ac 2 -c:a pcm_s16le -rf64 "
                         "always '" +
                         d / "in.wav" + "'"),
                   0);
         ASSERT_EQ(truncate((d / "in.wav").c_str(), 100000), 0);
     },
     "in.wav", "is truncated: its header promises 44100 frames, it holds ",
     "is truncated: its header promises 44100 frames, "},
    {"flac_cut_short",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 -b 16 " + d / "in.flac" + " " + Noise);
         // In a compressed file the cut does not translate into a number of frames, so the
         // expected text gives just the promised one.
         ASSERT_EQ(truncate((d / "in.flac").c_str(), 60000), 0);
     },
     "in.flac", "cannot be decoded to the end: its header promises 44100 frames, ",
     "cannot be decoded to the end: its header promises 44100 frames, "},
    {"flac_damaged_mid_file",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 -b 16 " + d / "in.flac" + " synth 10 pinknoise vol 0.5");
         // The damage starts far behind the header and leaves the file's length alone, so it shows
         // up in decoding and not in a comparison of sizes. Ten seconds of sound make the file
         // long enough to reach this far.
         Scramble(d / "in.flac", 400000, 2000);
     },
     "in.flac", "cannot be decoded to the end: its header promises 441000 frames, ",
     "cannot be decoded to the end: its header promises 441000 frames, "},
    {"ogg_cut_short",
     [](const ScratchDirectory& d) {
         Sox("-n -r 44100 -c 2 " + d / "in.ogg" + " synth 10 pinknoise vol 0.5");
         // An Ogg stream marks its last page and has no total length in its header, so the message
         // speaks of that page and not of promised frames.
         ASSERT_EQ(truncate((d / "in.ogg").c_str(), 60000), 0);
     },
     "in.ogg", "is truncated: its Ogg stream stops before its last page; ",
     "is truncated: its Ogg stream stops before its last page; "},
    {"mp3_by_ffmpeg_cut_short",
     [](const ScratchDirectory& d) {
         ASSERT_EQ(Shell("ffmpeg -loglevel error -f lavfi -i sine=d=5 -c:a libmp3lame '" +
                         d / "in.mp3" + "'"),
                   0);
         // The promised count is 5 * 44100 = 220500. The cut leaves the start of the file, with
         // its header, in place.
         ASSERT_EQ(truncate((d / "in.mp3").c_str(), 30000), 0);
     },
     "in.mp3", "is truncated: its header promises 220500 frames, ",
     "is truncated: its header promises 220500 frames, "},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// The leading :: is needed: plain `testing` would name quenzel::cli::testing in here.
class DamagedInput : public ::testing::TestWithParam<DamageCase> {};

// Runs each case twice on the same OUT: the strict run must leave it untouched, and the lenient
// one then replaces it with the frames that could be read.
TEST_P(DamagedInput, IsAnErrorUnlessLenient) {
    const DamageCase& c = GetParam();
    ScratchDirectory dir;
    c.make(dir);
    // An ASSERT inside `make` returns from that lambda alone, so the test has to stop itself when
    // the fixture was not made.
    if (::testing::Test::HasFatalFailure()) return;
    // OUT exists beforehand with text that no run would write, so a change to it cannot go
    // unnoticed.
    std::ofstream(dir / "out.wav") << "kept";
    const std::vector<std::string> before = dir.Entries();

    const RunResult strict = RunQuenzel({"filter", "-q", dir / c.in, dir / "out.wav"});
    EXPECT_EQ(strict.exitCode, 1) << strict.err;
    EXPECT_NE(strict.err.find("error: " + dir / c.in + " " + c.error), std::string::npos)
        << strict.err;
    EXPECT_NE(strict.err.find("'" + dir / "out.wav" +
                              "' is left as it was (--lenient filters what there is)"),
              std::string::npos)
        << strict.err;
    EXPECT_EQ(ReadBytes(dir / "out.wav"), "kept");
    // The same names as before the run: a temporary file left behind would show up here.
    EXPECT_EQ(dir.Entries(), before);

    const RunResult lenient =
        RunQuenzel({"filter", "-q", "--lenient", dir / c.in, dir / "out.wav"});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.err;
    EXPECT_NE(lenient.err.find("warning: " + dir / c.in + " " + c.warning), std::string::npos)
        << lenient.err;
    EXPECT_NE(lenient.err.find("; those were filtered"), std::string::npos) << lenient.err;
    // As many frames out as the warning says could be read ("N could be
    // read", "N frames could be read").
    const Sound out = ReadSound(dir / "out.wav");
    // `at` is the space before "could". In "24989 could be read" the digits end right there; in
    // "24989 frames could be read" the next step goes back over the 7 characters of " frames"
    // first. The loop then walks to the first digit.
    std::size_t at = lenient.err.find(" could be read");
    ASSERT_NE(at, std::string::npos) << lenient.err;
    if (lenient.err.compare(at - 7, 7, " frames") == 0) at -= 7;
    while (at > 0 && std::isdigit(static_cast<unsigned char>(lenient.err[at - 1]))) --at;
    // atoll reads from the first digit and stops at the space after the number.
    EXPECT_EQ(out.frames(), std::atoll(lenient.err.c_str() + at)) << lenient.err;
    // Without this, a warning of 0 frames and an empty output would agree and pass.
    EXPECT_GT(out.frames(), 0);
}

// GoogleTest allows letters, digits and underscores in these names and wants them unique, so the
// `name` of a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Inputs, DamagedInput, ::testing::ValuesIn(DamageCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DamagedInput, ThroughAPipeIsAnErrorTooAndOutputGetsWhatCameFirst) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 2 -b 16 " + dir / "in.wav" + " " + Noise);
    ASSERT_EQ(truncate((dir / "in.wav").c_str(), 100000), 0);
    const std::string err = dir / "err";
    // The shell returns the status of the last command in a pipeline, here the program's and not
    // that of cat. The redirections belong to the program too, so `err` holds nothing else.
    EXPECT_EQ(Shell("cat '" + dir / "in.wav" + "' | " + Program() + " filter -q - - 2> '" + err +
                    "' > '" + dir / "out.wav" + "'"),
              1);
    EXPECT_NE(
        ReadBytes(err).find("error: standard input is truncated: its header promises 44100 frames, "
                            "24989 could be read; standard output got only what came before"),
        std::string::npos)
        << ReadBytes(err);
}

// What a recorder that stopped before finishing its header leaves: a data
// chunk that says 0 bytes, with five seconds after it.
TEST(DamagedInput, ZeroLengthDataChunkIsNamedAndLenientReadsWhatFollows) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 2 -b 16 " + dir / "whole.wav" + " synth 5 whitenoise vol 0.5");
    std::string bytes = ReadBytes(dir / "whole.wav");
    // The header comes before the samples, so the first match is the chunk's name and not a chance
    // run of noise.
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    bytes.replace(data + 4, 4, std::string(4, '\0'));
    // The RIFF size is set to match an empty data chunk: the file would end at data + 8, and the
    // field leaves out the first 8 bytes, which gives `data` itself. In a 44-byte header that is
    // 36, so one byte holds it.
    bytes.replace(4, 4, std::string{static_cast<char>(data), 0, 0, 0});
    std::ofstream(dir / "in.wav", std::ios::binary) << bytes;

    const RunResult strict = RunQuenzel({"filter", "-q", dir / "in.wav", dir / "out.wav"});
    EXPECT_EQ(strict.exitCode, 1) << strict.err;
    EXPECT_NE(strict.err.find("says its data chunk holds 0 bytes, yet 220500 frames follow it"),
              std::string::npos)
        << strict.err;
    // There was no output file before, and a refused input must not create one.
    EXPECT_FALSE(Exists(dir / "out.wav"));

    // Dither is off here and in the run on the whole file, so the comparison below rests on the
    // filtered samples alone.
    const RunResult lenient = RunQuenzel(
        {"filter", "-q", "--lenient", "--dither", "none", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.err;
    EXPECT_NE(lenient.err.find("warning: " + dir / "in.wav"), std::string::npos) << lenient.err;
    // The same sound as the whole file's.
    const RunResult whole =
        RunQuenzel({"filter", "-q", "--dither", "none", dir / "whole.wav", dir / "whole-out.wav"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(ReadSound(dir / "out.wav").frames(), 220500);
    // Comparing the data chunks and not the files keeps differences in the headers out of it.
    EXPECT_EQ(WavData(ReadBytes(dir / "out.wav")), WavData(ReadBytes(dir / "whole-out.wav")));
}

TEST(OpenLengthStreams, AreNotTruncatedInAPipeOrKeptInAFile) {
    ScratchDirectory dir;
    // Sox's messages are thrown away, because the runs below expect nothing at all on standard
    // error.
    const std::string sox =
        "sox -n -r 44100 -c 2 -b 16 -t wav - " + std::string(Noise) + " 2> /dev/null";
    const std::string ffmpeg = "ffmpeg -loglevel error -f lavfi -i sine=d=1 -f wav -";
    // The same output kept in files, for the two runs that take a path and not a pipe.
    ASSERT_EQ(Shell(sox + " > '" + dir / "sox-stream.wav" + "'"), 0);
    ASSERT_EQ(Shell(ffmpeg + " > '" + dir / "ffmpeg-stream.wav" + "'"), 0);
    const std::string runs[] = {
        sox + " | $Q filter - $D/out.wav",
        ffmpeg + " | $Q filter - $D/out.wav",
        "sox -n -r 44100 -c 2 -b 16 -t au - " + std::string(Noise) +
            " 2> /dev/null | $Q filter - $D/out.wav",
        "$Q filter $D/sox-stream.wav $D/out.wav",
        "$Q filter $D/ffmpeg-stream.wav $D/out.wav",
    };
    // `run` is a copy, in which $Q and $D are filled in here, before the shell could take them for
    // its own variables. The loops end because the quoted paths put in do not contain the marks
    // again.
    for (std::string run : runs) {
        for (std::size_t at; (at = run.find("$Q")) != std::string::npos;)
            run.replace(at, 2, Program());
        for (std::size_t at; (at = run.find("$D")) != std::string::npos;)
            run.replace(at, 2, "'" + dir.path() + "'");
        SCOPED_TRACE(run);
        const std::string err = dir / "err";
        // -q lands behind the last command, which in each run is the program. The parentheses
        // collect the standard error of the whole pipeline, so a complaint from sox or ffmpeg
        // would fail the next check as well.
        ASSERT_EQ(Shell("(" + run + " -q) 2> '" + err + "'"), 0) << ReadBytes(err);
        EXPECT_EQ(ReadBytes(err), "");
        // One second at 44100 Hz must come through whole. The runs share one output name, so each
        // replaces the result of the run before.
        EXPECT_EQ(ReadSound(dir / "out.wav").frames(), 44100);
    }
}

}  // namespace
}  // namespace quenzel::cli
