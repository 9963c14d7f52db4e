// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What OUT's container and sample format become, on files sox made: each
// mapping with its note, every refusal, the channel mask and tags kept,
// float WAV that sox reads without complaint, dither.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// The channel mask of a WAVE_FORMAT_EXTENSIBLE file, or -1.
int64_t ChannelMask(const std::string& bytes) {
    // The walk starts at 12, past "RIFF", the file size and "WAVE", and then goes chunk by chunk:
    // four bytes of name, four of size, then the payload. The sizes are copied as they lie in the
    // file, so the host has to be little-endian, as WAV is.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            uint16_t tag = 0;
            std::memcpy(&tag, bytes.data() + at + 8, 2);
            // An extensible header has tag 0xFFFE and at least 40 bytes: 16 of plain format, 2 for
            // the extension's length and 22 of extension. The mask lies 20 bytes into it, so a
            // shorter chunk is turned away before that read.
            if (tag != 0xFFFE || size < 40) return -1;
            uint32_t mask = 0;
            std::memcpy(&mask, bytes.data() + at + 8 + 20, 4);
            return mask;
        }
        // A chunk with an odd size is followed by a pad byte that its size leaves out: a size of 5
        // moves on by 8 + 5 + 1 = 14. Without it every later chunk name would be read one byte
        // off.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// One row of the table that Formats runs. The rows are filled by position, so a new field needs a
// place in each of them.
struct FormatCase {
    const char* name;
    const char* fixture;  // sox arguments after -n, writing $IN
    const char* in;       // the fixture's name
    const char* out;
    std::vector<std::string> extra;
    int format;        // what libsndfile reads OUT as
    // May hold only the start of the message, since it is searched for and not compared whole.
    // "$D" in it stands for the scratch directory, and a leading "warning: " means it has to show
    // under -q as well.
    const char* note;  // part of stderr, "" for nothing to say
    // Runs last, on the files and the result of the run without -q; left empty, it is skipped.
    std::function<void(const ScratchDirectory&, const RunResult&)> check;
};

const char* const Noise = "synth 0.2 pinknoise vol 0.5";

// Returns what sox says on stderr while it decodes the file to nowhere, so an empty string means
// it had no complaint. The text is read before the scratch directory goes.
std::string SoxReads(const std::string& path) {
    ScratchDirectory scratch;
    Shell("sox '" + path + "' -n 2> '" + scratch / "err" + "'");
    return ReadBytes(scratch / "err");
}

// The first field also becomes the test's name in GoogleTest, so it has to be unique and made of
// letters, digits and underscores.
const FormatCase FormatCases[] = {
    {"float_wav_to_flac_is_24_bit",
     "-e floating-point -b 32",
     "in.wav",
     "out.flac",
     {},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
     "warning: FLAC (Free Lossless Audio Codec) cannot hold 32 bit float samples: writing Signed "
     "24 bit PCM, "
     "which keeps less of each sample",
     {}},
    {"pcm32_to_flac_is_24_bit",
     "-b 16",
     "in.wav",
     "out.flac",
     {"--format", "pcm32"},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
     "warning: FLAC (Free Lossless Audio Codec) cannot hold Signed 32 bit PCM samples: writing "
     "Signed 24 bit "
     "PCM, which keeps less of each sample",
     {}},
    {"pcm32_in_to_flac_is_24_bit",
     "-b 32",
     "in.wav",
     "out.flac",
     {},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
     "warning: FLAC (Free Lossless Audio Codec) cannot hold Signed 32 bit PCM samples",
     {}},
    {"pcm8_in_caf_is_signed",
     "-b 16",
     "in.wav",
     "out.caf",
     {"--format", "pcm8"},
     SF_FORMAT_CAF | SF_FORMAT_PCM_S8,
     "",
     {}},
    {"flac_into_a_wav_name",
     "-b 16",
     "in.wav",
     "out.wav",
     {"--container", "flac"},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
     "warning: '$D/out.wav' is named .wav, but --container flac writes FLAC",
     {}},
    {"pcm8_in_wav_is_unsigned",
     "-b 16",
     "in.wav",
     "out.wav",
     {"--format", "pcm8"},
     SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
     "",
     {}},
    {"pcm8_in_flac_is_signed",
     "-b 16",
     "in.wav",
     "out.flac",
     {"--format", "pcm8"},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_S8,
     "",
     {}},
    {"double_in_aiff",
     "-b 16",
     "in.wav",
     "out.aiff",
     {"--format", "double"},
     SF_FORMAT_AIFF | SF_FORMAT_DOUBLE,
     "",
     {}},
    {"mp3_is_mpeg_layer_3",
     "-b 16",
     "in.wav",
     "out.mp3",
     {},
     SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
     "",
     {}},
    {"opus_is_opus",
     "-r 48000 -b 16",
     "in.wav",
     "out.opus",
     {},
     SF_FORMAT_OGG | SF_FORMAT_OPUS,
     "",
     {}},
    {"ogg_is_vorbis", "-b 16", "in.wav", "out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "", {}},
    {"float_wav_reads_in_sox_without_warning",
     "-e floating-point -b 32",
     "in.wav",
     "out.wav",
     {},
     SF_FORMAT_WAV | SF_FORMAT_FLOAT,
     "",
     [](const ScratchDirectory& d, const RunResult&) { EXPECT_EQ(SoxReads(d / "out.wav"), ""); }},
    {"channel_mask_of_5_1_is_kept",
     "-c 6 -b 16",
     "in.wav",
     "out.wav",
     {},
     SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
     "",
     [](const ScratchDirectory& d, const RunResult&) {
         // IN is checked first: if sox had written no mask, the check on OUT would say nothing
         // about keeping it. 0x3F has the six lowest bits set, one for each channel of 5.1.
         EXPECT_EQ(ChannelMask(ReadBytes(d / "in.wav")), 0x3F);
         EXPECT_EQ(ChannelMask(ReadBytes(d / "out.wav")), 0x3F);
     }},
    {"channel_mask_kept_in_float_and_sox_reads_it",
     "-c 6 -b 16",
     "in.wav",
     "out.wav",
     {"--format", "float"},
     SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
     "",
     [](const ScratchDirectory& d, const RunResult&) {
         // This also shows that float output is still extensible, because ChannelMask gives -1 for
         // a plain float header.
         EXPECT_EQ(ChannelMask(ReadBytes(d / "out.wav")), 0x3F);
         EXPECT_EQ(SoxReads(d / "out.wav"), "");
     }},
    {"flac_tags_are_kept",
     "--comment 'Quenzel test tag' -b 16",
     "in.flac",
     "out.flac",
     {},
     SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
     "",
     [](const ScratchDirectory& d, const RunResult&) {
         // FLAC and Ogg Vorbis both store comments as plain text, so a search of the raw bytes
         // finds the tag without a parser.
         EXPECT_NE(ReadBytes(d / "out.flac").find("Quenzel test tag"), std::string::npos);
     }},
    {"flac_tags_reach_ogg",
     "--comment 'Quenzel test tag' -b 16",
     "in.flac",
     "out.ogg",
     {},
     SF_FORMAT_OGG | SF_FORMAT_VORBIS,
     "",
     [](const ScratchDirectory& d, const RunResult&) {
         EXPECT_NE(ReadBytes(d / "out.ogg").find("Quenzel test tag"), std::string::npos);
     }},
};

// GoogleTest finds this through the argument's type, so it has to stay in FormatCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class Formats : public ::testing::TestWithParam<FormatCase> {};

// Each case runs the same command twice, with -q and then without, and the second run writes over
// the first one's OUT. The format and the row's own check therefore look at the second file.
TEST_P(Formats, AreMappedKeptOrSaid) {
    const FormatCase& c = GetParam();
    ScratchDirectory dir;
    // The row's arguments come after -n and before the file name, so sox takes them as options of
    // the file it writes. A rate given there follows the 44100 and replaces it, as the Opus row
    // does with 48000.
    Sox(std::string("-n -r 44100 ") + c.fixture + " " + dir / c.in + " " + Noise);
    std::vector<std::string> args = {"filter", "-q", dir / c.in, dir / c.out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // -q keeps notes away; run once more without it for the note.
    const RunResult r = RunQuenzel(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Warnings stay with -q; notes go.
    std::string note = c.note;
    // Each round searches from the start again and ends when no "$D" is left, so '$D/out.wav'
    // becomes the full path that the program prints.
    for (std::size_t at; (at = note.find("$D")) != std::string::npos;)
        note.replace(at, 2, dir.path());
    if (note.rfind("warning: ", 0) == 0) {
        EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
    // Takes out "-q", which has to stay the second argument for this to work.
    args.erase(args.begin() + 1);
    const RunResult loud = RunQuenzel(args);
    ASSERT_EQ(loud.exitCode, 0) << loud.err;
    // An empty note needs a comparison of its own, since a search for an empty string succeeds in
    // any text.
    if (note.empty()) {
        EXPECT_EQ(loud.err, "");
    } else {
        EXPECT_NE(loud.err.find(note), std::string::npos) << loud.err;
    }
    const Sound out = ReadSound(dir / c.out);
    // The mask keeps the container and the sample format and drops the byte order bits, which the
    // table does not state.
    EXPECT_EQ(out.info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format)
        << std::hex << out.info.format;
    if (c.check) c.check(dir, loud);
}

INSTANTIATE_TEST_SUITE_P(Mappings, Formats, ::testing::ValuesIn(FormatCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Formats, ShortIntegersAreDitheredDeterministicallyUnlessTurnedOff) {
    ScratchDirectory dir;
    // A -95 dBFS sine: 0.58 LSB at 16 bits.
    Sox("-n -r 44100 -c 1 -e floating-point -b 32 " + dir / "quiet.wav" +
        " synth 0.5 sine 1000 vol -95dB");
    const std::vector<std::string> base = {"filter", "-q", dir / "quiet.wav", "--format", "pcm16",
                                           "--fc1",  "20k"};
    // Uses EXPECT and not ASSERT because the lambda returns a value, and a fatal assertion can
    // only return from a void function.
    const auto run = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = base;
        // Position 3 is just after IN, so OUT lands in its place before the options.
        args.insert(args.begin() + 3, dir / out);
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadCodes(dir / out, 16);
    };
    const std::vector<int32_t> plain = run("plain.wav", {"--dither", "none"});
    const std::vector<int32_t> dithered = run("a.wav", {});
    run("b.wav", {});
    EXPECT_EQ(ReadBytes(dir / "a.wav"), ReadBytes(dir / "b.wav"))
        << "the same command, the same file";
    // A peak of 10^(-95/20) × 32768 ≈ 0.58 is just past the half at which rounding goes to 1, so
    // plain rounding can give only three codes.
    const std::set<int32_t> plainCodes(plain.begin(), plain.end());
    const std::set<int32_t> ditheredCodes(dithered.begin(), dithered.end());
    // Without dither the sine is a square of -1, 0, +1; with it the codes
    // spread to ±2 and the sine survives in their average.
    EXPECT_EQ(plainCodes, (std::set<int32_t>{-1, 0, 1}));
    // From a peak of 0.58, rounding to 2 takes at least 0.92 of added noise, so noise within half
    // a code would not pass here.
    EXPECT_TRUE(ditheredCodes.count(2) == 1 && ditheredCodes.count(-2) == 1);
    EXPECT_NE(plain, dithered);
}

}  // namespace
}  // namespace quenzel::cli
