// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a file holds besides its samples reaches OUT where OUT can hold it,
// and what does not is named: a BWF bext chunk made by ffmpeg, cues and an
// instrument set through libsndfile, a RIFF chunk libsndfile does not know,
// Vorbis comments it cannot map.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Reads one metadata record back through libsndfile. The command and the record's type must belong
// together, as the size passed is that of the type. False means either that the file did not open
// or that it holds no such record.
template <class Record>
bool Get(const std::string& path, int command, Record& record) {
    // Zeroed because sf_open expects a format of 0 when it reads a file that describes itself.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    // Kept in a variable so that the file is closed on both outcomes.
    const bool got = sf_command(f, command, &record, sizeof record) == SF_TRUE;
    sf_close(f);
    return got;
}

// One source with a bext chunk goes to four kinds of destination or source: files that can hold
// the chunk, where stderr must stay empty, then FLAC, a piped input and a piped output, each of
// which must say why the chunk is gone.
TEST(Metadata, BroadcastChunkKeepsItsTimeReferenceOrIsSaidToBeDropped) {
    ScratchDirectory dir;
    Sox("-n -r 48000 -c 2 -b 24 " + dir / "in.wav" + " synth 0.5 pinknoise vol 0.5");
    // The time reference counts samples: 172800000 at 48000 Hz is one hour after midnight.
    ASSERT_EQ(Shell("ffmpeg -loglevel error -i '" + dir / "in.wav" +
                    "' -c:a pcm_s24le -write_bext 1 -metadata time_reference=172800000 "
                    "-metadata originator=Quenzel -metadata description='take 3' '" +
                    dir / "bwf.wav" + "'"),
              0);
    // Read back from ffmpeg's file as the baseline, so a chunk that was never written fails here
    // and not as a loss by the program.
    SF_BROADCAST_INFO before{};
    ASSERT_TRUE(Get(dir / "bwf.wav", SFC_GET_BROADCAST_INFO, before));
    // The value fits in 32 bits, so the low word holds all of it.
    ASSERT_EQ(before.time_reference_low, 172800000u);

    for (const char* out : {"out.wav", "out.rf64"}) {
        SCOPED_TRACE(out);
        const RunResult r = RunQuenzel({"filter", dir / "bwf.wav", dir / out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Run without -q, so an empty stderr means that nothing was reported as dropped.
        EXPECT_EQ(r.err, "");
        SF_BROADCAST_INFO after{};
        ASSERT_TRUE(Get(dir / out, SFC_GET_BROADCAST_INFO, after));
        EXPECT_EQ(after.time_reference_low, before.time_reference_low);
        EXPECT_EQ(after.time_reference_high, before.time_reference_high);
        EXPECT_STREQ(after.description, "take 3");
        // The field is a fixed array that need not end in a null, so only the 7 letters of the
        // name are compared.
        EXPECT_EQ(std::string(after.originator, 7), "Quenzel");
    }
    // A dropped chunk is a note and not a failure: the exit code stays 0.
    const RunResult flac = RunQuenzel({"filter", dir / "bwf.wav", dir / "out.flac"});
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_NE(
        flac.err.find(
            "note: '" + dir / "out.flac" +
            "' (FLAC (Free Lossless Audio Codec), Signed 24 bit PCM) cannot hold IN's broadcast "
            "(bext) chunk: dropped"),
        std::string::npos)
        << flac.err;
    // Used by both piped runs; the shell's 2> empties it each time, so each check sees its own
    // run's messages.
    const std::string err = dir / "err";
    // Read from a pipe, the chunk is not carried either, and that is said.
    ASSERT_EQ(Shell("cat '" + dir / "bwf.wav" + "' | " + Program() + " filter - '" +
                    dir / "piped.wav" + "' 2> '" + err + "'"),
              0);
    EXPECT_NE(ReadBytes(err).find(
                  "note: left out: IN's chunk bext, which a WAV read as it comes through a "
                  "pipe does not carry"),
              std::string::npos)
        << ReadBytes(err);
    // Here the input is a file and the output is the stream, so the note names standard output as
    // what cannot hold the chunk.
    ASSERT_EQ(
        Shell(Program() + " filter '" + dir / "bwf.wav" + "' - 2> '" + err + "' | cat > /dev/null"),
        0);
    EXPECT_NE(ReadBytes(err).find(
                  "note: standard output (WAVEX (Microsoft), Signed 24 bit PCM, streamed) cannot "
                  "hold IN's broadcast (bext) chunk: dropped"),
              std::string::npos)
        << ReadBytes(err);
}

// The source is written directly with libsndfile, which gives known numbers to look for after the
// run.
TEST(Metadata, CuesAndInstrumentReachWavAndAreSaidToBeDroppedElsewhere) {
    ScratchDirectory dir;
    const std::string in = dir / "in.wav";
    {
        SF_INFO info{0, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
        SNDFILE* f = sf_open(in.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // The instrument and the cues are set before the first sample is written, as they belong
        // to the header.
        SF_INSTRUMENT instrument{};
        instrument.basenote = 60;
        instrument.loop_count = 1;
        // Mode, start, end and count; the loop lies within the 4410 frames written below.
        instrument.loops[0] = {SF_LOOP_FORWARD, 100, 4000, 0};
        ASSERT_EQ(sf_command(f, SFC_SET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
        SF_CUES cues{};
        cues.cue_count = 1;
        cues.cue_points[0].indx = 1;
        // The middle of the file: 2205 of 4410 frames, or 0.05 s.
        cues.cue_points[0].position = 2205;
        cues.cue_points[0].sample_offset = 2205;
        // The field is an integer that holds the four letters of a chunk's name, so they are
        // copied as bytes without the closing null.
        std::memcpy(&cues.cue_points[0].fcc_chunk, "data", 4);
        ASSERT_EQ(sf_command(f, SFC_SET_CUE, &cues, sizeof cues), SF_TRUE);
        const std::vector<short> silence(4410);
        sf_writef_short(f, silence.data(), 4410);
        // Closing completes the file on disk, which the program needs before it can read it.
        sf_close(f);
    }
    const RunResult wav = RunQuenzel({"filter", in, dir / "out.wav"});
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_EQ(wav.err, "");
    SF_INSTRUMENT instrument{};
    ASSERT_TRUE(Get(dir / "out.wav", SFC_GET_INSTRUMENT, instrument));
    EXPECT_EQ(instrument.basenote, 60);
    // Fatal, so that the loop is looked at only if there is one.
    ASSERT_EQ(instrument.loop_count, 1);
    EXPECT_EQ(instrument.loops[0].end, 4000u);
    SF_CUES cues{};
    ASSERT_TRUE(Get(dir / "out.wav", SFC_GET_CUE, cues));
    ASSERT_EQ(cues.cue_count, 1u);
    EXPECT_EQ(cues.cue_points[0].sample_offset, 2205u);

    // libsndfile writes no INST or MARK chunk into AIFF: named, not lost
    // in silence.
    const RunResult aiff = RunQuenzel({"filter", in, dir / "out.aiff"});
    ASSERT_EQ(aiff.exitCode, 0) << aiff.err;
    EXPECT_NE(
        aiff.err.find("cannot hold IN's instrument (loops, root note) and cue points: dropped"),
        std::string::npos)
        << aiff.err;

    const RunResult flac = RunQuenzel({"filter", in, dir / "out.flac"});
    EXPECT_NE(
        flac.err.find("cannot hold IN's instrument (loops, root note) and cue points: dropped"),
        std::string::npos)
        << flac.err;
}

// Two kinds of loss are covered: a whole RIFF chunk, added by hand, and single comments in a FLAC
// file, where the note also names what is kept.
TEST(Metadata, ChunksAndCommentsLibsndfileCannotCarryAreNamed) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 1 -b 16 " + dir / "in.wav" + " synth 0.2 pinknoise");
    // An iXML chunk after the samples, as recorders write one.
    {
        std::string bytes = ReadBytes(dir / "in.wav");
        const std::string xml = "<BWFXML><PROJECT>q</PROJECT></BWFXML>";
        std::string chunk = "iXML";
        // The size counts the text alone, without the 8 bytes of name and size or any padding. Its
        // bytes are copied in the machine's order, which is RIFF's on a little-endian one.
        const uint32_t size = static_cast<uint32_t>(xml.size());
        chunk.append(reinterpret_cast<const char*>(&size), 4);
        // RIFF chunks start at even offsets. The text has 37 bytes, so one zero byte follows it,
        // the size field stays 37 and the chunk takes 46 bytes in all.
        chunk += xml + (size % 2 != 0 ? std::string(1, '\0') : "");
        bytes += chunk;
        // The size at offset 4 covers everything after the first 8 bytes. Left at its old value,
        // it would put the new chunk outside the RIFF form.
        const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
        std::memcpy(bytes.data() + 4, &riff, 4);
        std::ofstream(dir / "ixml.wav", std::ios::binary) << bytes;
    }
    const RunResult wav = RunQuenzel({"filter", dir / "ixml.wav", dir / "out.wav"});
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_NE(wav.err.find("note: left out: IN's chunk iXML, which libsndfile cannot carry"),
              std::string::npos)
        << wav.err;

    // Only two tags are given here; ffmpeg adds the `encoder` comment itself, which is why the
    // note below lists it too.
    ASSERT_EQ(Shell("ffmpeg -loglevel error -i '" + dir / "in.wav" +
                    "' -metadata title=Kept -metadata REPLAYGAIN_TRACK_GAIN=-3.5dB '" +
                    dir / "in.flac" + "'"),
              0);
    const RunResult flac = RunQuenzel({"filter", dir / "in.flac", dir / "out.flac"});
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_NE(flac.err.find(
                  "note: left out: IN's Vorbis comments REPLAYGAIN_TRACK_GAIN, encoder; libsndfile "
                  "keeps only title"),
              std::string::npos)
        << flac.err;
    // Vorbis comments are stored as plain text, so the title can be found in the raw bytes.
    EXPECT_NE(ReadBytes(dir / "out.flac").find("Kept"), std::string::npos);
    // -q keeps notes away.
    EXPECT_EQ(RunQuenzel({"filter", "-q", dir / "in.flac", dir / "out.flac"}).err, "");
}

}  // namespace
}  // namespace quenzel::cli
