// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel filter` end to end on generated files: with --host-latency and
// without dither, what it writes equals what libquenzel.so makes of the same
// samples in one pass, whatever the block; by default the output is that,
// advanced by the kernel's latency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// One file layout for the parametrised tests and for ExpectOutputIs. bits must agree with the
// subtype in format, because it decides whether samples are compared as floats or as integer codes
// of that width.
struct FileCase {
    // Becomes the suffix of the test's name, so within FileCases it must be unique and hold only
    // letters, digits and underscores. Direct callers of ExpectOutputIs leave it empty, as it is
    // not read there.
    const char* name;
    int format;
    int channels;
    int rate;
    int bits;  // 0 for float
};

const FileCase FileCases[] = {
    {"wav_float_mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 0},
    {"wav_float_6ch", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 48000, 0},
    {"wav_pcm16_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 16},
    {"wav_pcm16_6ch", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, 16},
    {"flac_pcm16_mono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 16},
    {"flac_pcm16_6ch", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, 96000, 16},
    {"flac_pcm24_6ch", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 6, 48000, 24},
};

// Masks out the subtype and looks at the container alone. Whatever is not FLAC gets .wav, so pass
// only WAV and FLAC formats.
std::string Extension(int format) {
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac" : ".wav";
}

// The file as the program should write it: floats as they are, integers
// rounded to nearest and saturated.
void ExpectOutputIs(const std::string& path, const FileCase& c,
                    const std::vector<float>& expected) {
    const Sound out = ReadSound(path);
    EXPECT_EQ(out.info.format, c.format);
    EXPECT_EQ(out.info.samplerate, c.rate);
    EXPECT_EQ(out.info.channels, c.channels);
    // Sizes must match before the loops and memcmp below run over expected.size() elements. A
    // failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(static_cast<std::size_t>(out.frames() * c.channels), expected.size());
    // Float files are compared by their bits, so even 0.0 against -0.0 counts as a difference.
    if (c.bits == 0) {
        ASSERT_EQ(std::memcmp(out.samples.data(), expected.data(), expected.size() * sizeof(float)),
                  0);
        return;
    }
    const std::vector<int32_t> codes = ReadCodes(path, c.bits);
    // Full scale is 2^(bits-1), 32768 for 16 bits, and the codes run from -32768 to 32767. A
    // sample of 0.5 becomes 16384; 1.2 gives 39321.6, rounds to 39322 and is held at 32767; -1.2
    // is held at -32768. Rounding comes before the clamp, and ties go to the even code in the
    // default rounding mode.
    const double full = std::ldexp(1.0, c.bits - 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double code =
            std::clamp(std::nearbyint(static_cast<double>(expected[i]) * full), -full, full - 1);
        ASSERT_EQ(codes[i], static_cast<int32_t>(code)) << "sample " << i;
    }
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterFiles : public ::testing::TestWithParam<FileCase> {};

// The block size may only change how the work is cut up. Each run is held against one library pass
// over the whole file, so state lost or repeated at a block boundary shows as a wrong sample.
TEST_P(FilterFiles, EqualsOnePassOfTheLibraryForEveryBlockSize) {
    const FileCase& c = GetParam();
    ScratchDirectory dir;
    const std::string in = dir / ("in" + Extension(c.format));
    // With 37 there are 81 full blocks and 4 frames over, with 512 five full blocks and 441 over;
    // 4096 and 100000 exceed the file, so its only block is a partial one.
    const std::size_t frames = 3001;  // no block size below divides it
    const std::vector<float> x =
        Noise(frames * static_cast<std::size_t>(c.channels), 0.7f, c.bits, 7u);
    // The expected output is computed from the samples read back from this file, not from x, so
    // any rounding done in storing them is the same on both sides.
    WriteSound(in, c.format, c.rate, c.channels, x);
    const std::string before = ReadBytes(in);

    // The library's defaults, with the file's rate and channels.
    const std::vector<float> expected =
        LibraryOnePass(DefaultsFor(c.rate, c.channels), ReadSound(in).samples);
    for (const std::string block : {"1", "37", "512", "4096", "100000"}) {
        SCOPED_TRACE("--block " + block);
        const std::string out = dir / ("out" + block + Extension(c.format));
        const RunResult r =
            RunQuenzel({"filter", in, out, "--block", block, "--host-latency", "--dither", "none"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ExpectOutputIs(out, c, expected);
    }
    // Compared after all the runs: filtering to another path must leave every byte of the input as
    // it was, header included.
    EXPECT_EQ(ReadBytes(in), before);
}

// Sets each design option to a value of its own, so an option that is dropped or swapped with
// another changes the output. The library call and the command line describe the same filter twice
// and must be edited together.
TEST_P(FilterFiles, FiltersWithTheOptionsGiven) {
    const FileCase& c = GetParam();
    ScratchDirectory dir;
    const std::string in = dir / ("in" + Extension(c.format));
    const std::vector<float> x =
        Noise(2000 * static_cast<std::size_t>(c.channels), 0.5f, c.bits, 11u);
    WriteSound(in, c.format, c.rate, c.channels, x);
    // Filled by position: channels, type, window, rate, then the values given below as --fc1,
    // --fc2, --gain and --df. Both cutoffs lie under half of the lowest rate in FileCases, 22050
    // Hz.
    FilterParameters p{c.channels, Bandpass, Kaiser, static_cast<float>(c.rate),
                       2000,       7000,     1.5f,   1500};
    const std::vector<float> expected = LibraryOnePass(p, ReadSound(in).samples);
    const std::string out = dir / ("out" + Extension(c.format));
    const RunResult r =
        RunQuenzel({"filter", in,        out,        "--type",         "bandpass", "--fc1", "2000",
                    "--fc2",  "7000",    "--window", "Kaiser",         "--gain",   "1.5",   "--df",
                    "1500",   "--block", "100",      "--host-latency", "--dither", "none"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectOutputIs(out, c, expected);
    // The summary must state the length of the kernel the library designs for these parameters,
    // taken from HostKernel and not written out, because it changes with the rate.
    EXPECT_NE(r.out.find(std::to_string(HostKernel(p).size()) + " taps"), std::string::npos)
        << r.out;
}

// Runs both TEST_P bodies once for each entry of FileCases, so a new format needs only a new row
// there.
INSTANTIATE_TEST_SUITE_P(Formats, FilterFiles, ::testing::ValuesIn(FileCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Root mean square of one channel of interleaved samples, starting at frame from. With 2 channels,
// channel 1 and from 3 it starts at index 7 and steps by 2. from must lie inside the signal;
// otherwise n stays 0 and the result is NaN.
double Rms(const std::vector<float>& x, std::size_t channels, std::size_t channel,
           std::size_t from) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from * channels + channel; i < x.size(); i += channels, ++n)
        sum += static_cast<double>(x[i]) * static_cast<double>(x[i]);
    return std::sqrt(sum / static_cast<double>(n));
}

// Measures the program's gain at two frequencies in one run, one tone per channel, and compares it
// with the kernel's own frequency response. A mix-up of channels would show too, as each channel
// is checked at its own frequency.
TEST(FilterTones, ComeOutAtTheLevelTheDefaultDesignPredicts) {
    // 1 kHz in channel 0 and 10 kHz in channel 1, 0.5 peak, whole cycles.
    const int rate = 44100;
    const std::size_t frames = 44100;
    std::vector<float> x(frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        x[2 * n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * t));
        x[2 * n + 1] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 10000.0 * t));
    }
    const FilterParameters p = DefaultsFor(rate, 2);
    const std::vector<float> kernel = HostKernel(p);
    // An FIR output depends on as many input frames as it has taps. After that many frames no
    // silence from before the start is left in the sum, so the level measured from here is the
    // steady one.
    const std::size_t settled = kernel.size();

    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}) {
        ScratchDirectory dir;
        const std::string ext = Extension(format);
        std::vector<float> samples = x;
        // Puts the tones on the 16-bit grid before writing: the 0.5 peak becomes code 16384, and
        // the writer is left with nothing to round.
        if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
            for (float& v : samples) v = std::nearbyint(v * 32768.0f) / 32768.0f;
        WriteSound(dir / ("tones" + ext), format, rate, 2, samples);
        const RunResult r = RunQuenzel({"filter", dir / ("tones" + ext), dir / ("out" + ext),
                                        "--dither", "none", "--host-latency"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Sound in = ReadSound(dir / ("tones" + ext));
        const Sound out = ReadSound(dir / ("out" + ext));
        for (const auto& [channel, hz] :
             {std::pair<std::size_t, double>{0, 1000.0}, {1, 10000.0}}) {
            // Dividing by the input's level over the same frames cancels the 0.5 peak, so what
            // remains is the filter's gain alone.
            const double gain =
                Rms(out.samples, 2, channel, settled) / Rms(in.samples, 2, channel, settled);
            const double predicted = Magnitude(kernel, rate, hz);
            // 0.02 dB is a ratio of about 1.0023, so the measured gain may be off by some 0.23 %.
            EXPECT_NEAR(20 * std::log10(gain), 20 * std::log10(predicted), 0.02) << hz << " Hz";
        }
    }
}

TEST(FilterAlign, OutputLinesUpWithTheInput) {
    // Long and short (fewer frames than the latency of 22) stereo files.
    for (const std::size_t frames : {std::size_t{5000}, std::size_t{10}}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        ScratchDirectory dir;
        const std::vector<float> x = Noise(frames * 2, 0.5f, 0, 3u);
        WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, x);
        const FilterParameters p = DefaultsFor(44100, 2);
        // A symmetric kernel of odd length delays by half its length without the middle tap: 45
        // taps give (45 - 1) / 2 = 22 frames.
        const std::size_t M = (HostKernel(p).size() - 1) / 2;
        ASSERT_EQ(M, 22u);

        // Aligned: the one-pass output of the input followed by M silent
        // frames, without its first M frames.
        std::vector<float> padded = x;
        // The silent frames push the last M frames of output out of the filter. For the short
        // file, 10 + 22 = 32 frames go in, and dropping the first 22 leaves 10, the length of the
        // input.
        padded.resize((frames + M) * 2, 0.0f);
        const std::vector<float> full = LibraryOnePass(p, padded);
        const std::vector<float> expected(full.begin() + static_cast<std::ptrdiff_t>(2 * M),
                                          full.end());

        // Blocks of 1 and 16 are shorter than the latency, so the frames to drop span several
        // blocks; 512 holds them all in one. With 10 input frames, everything kept is output made
        // after the input has ended.
        for (const std::string block : {"1", "16", "512"}) {
            const RunResult r =
                RunQuenzel({"filter", dir / "in.wav", dir / "out.wav", "--block", block});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const Sound out = ReadSound(dir / "out.wav");
            // Checked before the memcmp, which reads as many floats from the file as expected
            // holds.
            ASSERT_EQ(out.frames(), static_cast<int64_t>(frames));
            ASSERT_EQ(
                std::memcmp(out.samples.data(), expected.data(), expected.size() * sizeof(float)),
                0)
                << "--block " << block;
        }
    }
}

// Compares the program's two modes with each other, without the library. The latencies are written
// out as numbers, so a change in the designed kernel length fails here.
TEST(FilterAlign, IsTheHostLatencyOutputShiftedByTheLatency) {
    struct Case {
        std::vector<std::string> filter;
        std::size_t latency;
    };
    // Each latency is (taps - 1) / 2: 31 taps give 15, and 220 belongs to 441 taps.
    const Case cases[] = {
        {{}, 22},
        {{"--type", "highpass", "--fc1", "5k", "--window", "kaiser", "--df", "1000"}, 220},
        {{"--taps", "31", "--window", "hann"}, 15},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        const std::size_t frames = 3000;
        WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
                   Noise(frames * 2, 0.5f, 0, 4u));
        for (const std::string mode : {"aligned", "host"}) {
            std::vector<std::string> args = {"filter", "-q", dir / "in.wav", dir / (mode + ".wav")};
            args.insert(args.end(), c.filter.begin(), c.filter.end());
            if (mode == "host") args.push_back("--host-latency");
            ASSERT_EQ(RunQuenzel(args).exitCode, 0);
        }
        const Sound aligned = ReadSound(dir / "aligned.wav");
        const Sound host = ReadSound(dir / "host.wav");
        ASSERT_EQ(aligned.frames(), host.frames());
        const std::size_t M = c.latency;
        // Frame n of the aligned file is frame n + M of the other, so the host pointer skips 2 * M
        // floats of stereo. Only frames - M frames overlap, 2978 of 3000 for a latency of 22; the
        // last M aligned frames have no counterpart in the host file.
        ASSERT_EQ(std::memcmp(aligned.samples.data(), host.samples.data() + 2 * M,
                              (frames - M) * 2 * sizeof(float)),
                  0)
            << "latency " << M;
    }
}

// IN and OUT are one file spelled in two ways, relative to the working directory passed to
// RunQuenzel. The expected samples have to be computed before the run, because it overwrites their
// source.
TEST(FilterInPlace, ReplacesTheInputWithItsFilteredSamples) {
    ScratchDirectory dir;
    const std::vector<float> x = Noise(3000, 0.5f, 16, 5u);
    WriteSound(dir / "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, x);
    const std::vector<float> expected =
        LibraryOnePass(DefaultsFor(44100, 1), ReadSound(dir / "song.wav").samples);
    const RunResult r = RunQuenzel(
        {"filter", "song.wav", "./song.wav", "--in-place", "--host-latency", "--dither", "none"},
        dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectOutputIs(dir / "song.wav", {"", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 16},
                   expected);
    // The directory holds nothing but the song afterwards, so no temporary or backup file may stay
    // behind.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"song.wav"});
}

TEST(FilterClipping, IsCountedAndReportedForIntegerOutput) {
    ScratchDirectory dir;
    // Gain 4 on full-scale noise: many samples beyond the 16-bit range.
    const std::vector<float> x = Noise(4000, 0.9f, 16, 9u);
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, x);
    FilterParameters p = DefaultsFor(44100, 1);
    p.Gain = 4.0f;
    const std::vector<float> y = LibraryOnePass(p, ReadSound(dir / "in.wav").samples);
    // Counts after rounding, as ExpectOutputIs does: a value that scales to 32767.4 rounds to
    // 32767 and fits, while 32767.6 rounds to 32768 and counts as clipped.
    const auto clipped = std::count_if(y.begin(), y.end(), [](float v) {
        return std::nearbyint(static_cast<double>(v) * 32768.0) > 32767.0 ||
               std::nearbyint(static_cast<double>(v) * 32768.0) < -32768.0;
    });
    // Without clipped samples the checks below would prove nothing about counting.
    ASSERT_GT(clipped, 0);

    const RunResult r = RunQuenzel({"filter", dir / "in.wav", dir / "out.wav", "--gain", "4",
                                    "--host-latency", "--dither", "none"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("clipped: " + std::to_string(clipped) + " samples"), std::string::npos)
        << r.out;
    // The same count goes to both streams, in the summary on stdout and as a warning on stderr.
    // The total is in samples, which for this mono file equals its 4000 frames.
    EXPECT_NE(r.err.find("warning: " + std::to_string(clipped) + " of 4000 samples"),
              std::string::npos)
        << r.err;
    ExpectOutputIs(dir / "out.wav", {"", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 16}, y);

    // Float output holds them all.
    const RunResult f = RunQuenzel({"filter", dir / "in.wav", dir / "out-float.wav", "--gain", "4",
                                    "--format", "float", "--host-latency"});
    ASSERT_EQ(f.exitCode, 0) << f.err;
    // Nothing clipped, but the peak above full scale is said.
    EXPECT_EQ(f.err.find("clipped to fit"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("not clipped: float output"), std::string::npos) << f.err;
    // The expected samples are y again, this time with those beyond full scale intact. This run
    // passes no --dither, so the bit comparison also requires that by default nothing is added to
    // float output.
    ExpectOutputIs(dir / "out-float.wav", {"", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 0}, y);
}

TEST(FilterContainers, FollowTheOutputsExtension) {
    ScratchDirectory dir;
    const std::vector<float> x = Noise(2000 * 2, 0.5f, 16, 13u);
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, x);
    const std::vector<float> expected =
        LibraryOnePass(DefaultsFor(44100, 2), ReadSound(dir / "in.wav").samples);
    // Appended to both runs by the lambda below. Without them the output would be advanced by the
    // latency and could be dithered, and would no longer equal a plain library pass.
    const std::vector<std::string> exact = {"--host-latency", "--dither", "none"};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), exact.begin(), exact.end());
        return RunQuenzel(args).exitCode;
    };
    // No --format is given: the extension picks the FLAC container and the 16 bits are those of
    // the input.
    ASSERT_EQ(run({"filter", dir / "in.wav", dir / "out.flac"}), 0);
    ExpectOutputIs(dir / "out.flac", {"", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 16},
                   expected);
    // Here the extension sets only the container and --format the sample width. The same expected
    // floats are now compared on the 24-bit grid, with 2^23 = 8388608 as full scale.
    ASSERT_EQ(run({"filter", dir / "in.wav", dir / "out.aiff", "--format", "pcm24"}), 0);
    ExpectOutputIs(dir / "out.aiff", {"", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 44100, 24},
                   expected);
}

}  // namespace
}  // namespace quenzel::cli

namespace quenzel::cli {
namespace {

using namespace testing;

// --threads and --method direct: the library's one pass, bit for bit, for
// every thread count and block; on blocks long enough to be shared.
TEST(FilterSpeedOptions, ThreadsGiveTheExactOutputOfOnePass) {
    ScratchDirectory dir;
    const std::size_t frames = 150001;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
               Noise(frames * 2, 0.5f, 0, 9u));
    FilterParameters p = DefaultsFor(44100, 2);
    // Window and dF must match the --window and --df given to each run below, or the exact
    // comparison fails for reasons unrelated to threads.
    p.WindowType = Kaiser;
    p.dF = 300.0f;  // 1471 taps
    const std::vector<float> expected = LibraryOnePass(p, ReadSound(dir / "in.wav").samples);
    // The empty entry runs the defaults. With --block 20000 the 150001 frames make seven full
    // blocks and one of 10001, so the last block to be shared among the 7 threads is a shorter
    // one.
    const std::vector<std::vector<std::string>> runs = {{"--threads", "1"},
                                                        {"--threads", "3"},
                                                        {"--threads", "0"},
                                                        {},
                                                        {"--method", "direct"},
                                                        {"--threads", "7", "--block", "20000"},
                                                        {"--method", "auto", "--taps", "1023"}};
    for (const auto& extra : runs) {
        std::vector<std::string> args = {"filter",   dir / "in.wav",  dir / "out.wav",
                                         "--window", "kaiser",        "--df",
                                         "300",      "--host-latency"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string label;
        for (const std::string& a : extra) label += a + " ";
        const RunResult r = RunQuenzel(args);
        ASSERT_EQ(r.exitCode, 0) << label << r.err;
        // The size is tested first, since the empty and two-word entries have no extra[2]. --taps
        // 1023 gives a kernel of another length, so its output cannot match expected.
        if (extra.size() > 2 && extra[2] == "--taps")
            continue;  // another kernel: only direct matters
        const Sound out = ReadSound(dir / "out.wav");
        ASSERT_EQ(out.samples.size(), expected.size());
        EXPECT_EQ(std::memcmp(out.samples.data(), expected.data(), expected.size() * sizeof(float)),
                  0)
            << label;
        EXPECT_NE(r.out.find("method:  direct"), std::string::npos) << label << r.out;
    }
}

// Without --threads, or with 0: one thread per core of the process's CPU
// affinity (what taskset leaves it), not per core of the machine. And the
// output, read, filtered and written in chunks on three threads, still lines
// up with the input across chunk boundaries.
TEST(FilterSpeedOptions, EveryCoreIsEveryCoreTheProcessMayUseAndChunksJoinExactly) {
    ScratchDirectory dir;
    const std::size_t frames = 200003;
    const std::vector<float> x = Noise(frames * 2, 0.5f, 0, 12u);
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, x);
    FilterParameters p = DefaultsFor(44100, 2);
    p.WindowType = Kaiser;
    p.dF = 300.0f;  // 1471 taps, latency 735
    // (1471 - 1) / 2. The reference is built as in OutputLinesUpWithTheInput: 735 silent stereo
    // frames, 1470 floats, are added at the end and as many dropped from the front.
    const std::size_t latency = 735;
    std::vector<float> padded = ReadSound(dir / "in.wav").samples;
    padded.resize(padded.size() + latency * 2, 0.0f);
    const std::vector<float> onePass = LibraryOnePass(p, padded);
    const std::vector<float> aligned(onePass.begin() + static_cast<std::ptrdiff_t>(latency * 2),
                                     onePass.end());

    for (const std::string threads : {"", "--threads 0"}) {
        // taskset leaves the process two CPUs, so the summary must say 2 threads however many the
        // machine has. CPUs 0 and 1 must be available where the test runs. The summary goes to a
        // file because Shell is used here for its status alone.
        const int status = Shell("taskset -c 0,1 " + Program() + " filter '" + dir / "in.wav" +
                                 "' '" + dir / "out.wav" + "' --window kaiser --df 300 " + threads +
                                 " > '" + dir / "summary.txt" + "'");
        ASSERT_EQ(status, 0) << threads;
        EXPECT_NE(ReadBytes(dir / "summary.txt").find("direct (exact), 2 threads"),
                  std::string::npos)
            << threads << ReadBytes(dir / "summary.txt");
        const Sound out = ReadSound(dir / "out.wav");
        ASSERT_EQ(out.samples.size(), aligned.size());
        EXPECT_EQ(std::memcmp(out.samples.data(), aligned.data(), aligned.size() * sizeof(float)),
                  0)
            << threads;
    }
}

// A file of no frames gives a file of no frames, as sox does, whatever the
// kernel's delay; where libsndfile cannot write such a file (FLAC, Opus,
// MP3: nothing readable comes out), an error that leaves OUT alone.
TEST(FilterEmpty, NoFramesInGiveNoFramesOut) {
    ScratchDirectory dir;
    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_24}) {
        const std::string in =
            dir / (format == (SF_FORMAT_WAV | SF_FORMAT_PCM_16) ? "in.wav" : "in.aiff");
        WriteSound(in, format, 48000, 2, {});
        // The first element names its type because the range-for deduces the list's type from it;
        // the bare braces after it convert to that. The longer kernels matter here: 2001 taps
        // delay by 1000 frames, none of which may reach the output.
        for (const std::vector<std::string>& extra : {std::vector<std::string>{},
                                                      {"--window", "kaiser", "--df", "200"},
                                                      {"--method", "fft", "--taps", "2001"}}) {
            // Takes the extension from the last dot of the input, so in.aiff gives out.aiff and
            // the container stays the same.
            const std::string out = dir / ("out" + std::string(in.substr(in.rfind('.'))));
            std::vector<std::string> args = {"filter", in, out};
            args.insert(args.end(), extra.begin(), extra.end());
            const RunResult r = RunQuenzel(args);
            ASSERT_EQ(r.exitCode, 0) << in << r.err;
            const Sound s = ReadSound(out);
            // Besides having no frames, the file must be readable and keep the input's channels
            // and format.
            EXPECT_EQ(s.frames(), 0) << in;
            EXPECT_EQ(s.info.channels, 2);
            EXPECT_EQ(s.info.format, format);
            EXPECT_NE(r.out.find("0 frames (0.00 s)"), std::string::npos) << r.out;
        }
    }
    for (const std::string out : {"out.flac", "out.opus", "out.mp3"}) {
        // Existing content shows whether OUT was touched: merely opening it for writing would have
        // truncated it. The input is the empty in.wav that the first loop left in the directory.
        std::ofstream(dir / out) << "precious";
        const RunResult r = RunQuenzel({"filter", dir / "in.wav", dir / out});
        EXPECT_EQ(r.exitCode, 1) << out;
        EXPECT_NE(r.err.find("IN has no frames, and libsndfile writes no"), std::string::npos)
            << r.err;
        EXPECT_EQ(ReadBytes(dir / out), "precious");
    }
}

// Root of the squared error over the squared size of b, the reference. For b = {3, 4} and a = {3,
// 4.5} that is sqrt(0.25 / 25) = 0.1. It stops at the shorter vector, so callers must compare
// sizes first, and a silent b divides by zero.
double RelativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double difference = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        difference += d * d;
        norm += static_cast<double>(b[i]) * static_cast<double>(b[i]);
    }
    return std::sqrt(difference / norm);
}

// --method fft (and auto for a long kernel): the same filter by FFT, close
// to the exact output but not bit-exact, aligned the same way.
TEST(FilterSpeedOptions, FftMethodIsCloseToTheExactOutput) {
    ScratchDirectory dir;
    const std::size_t frames = 100000;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
               Noise(frames * 2, 0.5f, 0, 10u));
    const std::vector<std::string> design = {"--window", "kaiser", "--df", "200"};  // 2205 taps
    // Each run writes under the name given. The exact output keeps its own file while the FFT runs
    // overwrite theirs, so it is made once and compared three times.
    auto run = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"filter", dir / "in.wav", dir / name};
        args.insert(args.end(), design.begin(), design.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return RunQuenzel(args);
    };
    const RunResult exact = run("exact.wav", {"--method", "direct"});
    ASSERT_EQ(exact.exitCode, 0) << exact.err;
    // auto has to settle on FFT for a kernel of 2205 taps. The upper-case FFT shows that the value
    // is read without regard to case, while the summary still says fft.
    for (const auto& extra :
         std::vector<std::vector<std::string>>{{"--method", "fft"},
                                               {"--method", "auto", "--threads", "2"},
                                               {"--method", "FFT", "--block", "777"}}) {
        const RunResult r = run("fft.wav", extra);
        ASSERT_EQ(r.exitCode, 0) << extra[1] << r.err;
        EXPECT_NE(r.out.find("method:  fft"), std::string::npos) << r.out;
        const Sound a = ReadSound(dir / "fft.wav");
        const Sound b = ReadSound(dir / "exact.wav");
        ASSERT_EQ(a.samples.size(), b.samples.size());
        // 1e-5 of the signal's size is an error 100 dB below it.
        EXPECT_LT(RelativeDifference(a.samples, b.samples), 1e-5) << extra[1];
        // Some difference is demanded as well: identical bits would suggest that the direct method
        // ran under the name of fft.
        EXPECT_NE(std::memcmp(a.samples.data(), b.samples.data(), a.samples.size() * sizeof(float)),
                  0)
            << "the FFT's rounding differs somewhere";
    }
}

// An unknown word, a negative count and a count that is no number must each end with the usage
// status 64, and the message must name the option at fault, which is extra[0].
TEST(FilterSpeedOptions, BadValuesAreUsageErrors) {
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, Noise(100, 0.5f, 0, 1u));
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--method", "fast"},
                                                  {"--threads", "-1"},
                                                  {"--threads", "many"}}) {
        std::vector<std::string> args = {"filter", dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, 64) << extra[0] << " " << extra[1];
        EXPECT_NE(r.err.find(extra[0]), std::string::npos) << r.err;
    }
}

// One of a thing is not "1 frames".
TEST(FilterSummary, SaysOneOfAThingInTheSingular) {
    ScratchDirectory dir;
    // The s suffix makes sox count samples, so the file holds a single frame.
    Sox("-n -r 48000 -c 1 -b 16 " + dir / "in.wav" + " synth 1s sine 440");
    // A kernel file with one coefficient: one tap, and so a latency of (1 - 1) / 2 = 0 frames.
    std::ofstream(dir / "one.txt") << "1\n";
    const RunResult r = RunQuenzel(
        {"filter", dir / "in.wav", dir / "out.wav", "--kernel", dir / "one.txt", "--threads", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // What follows the noun makes these strict: "1 frame (" does not match "1 frames (", and the
    // newline after "1 thread" rules out "1 threads".
    for (const char* said : {"1 channel, 1 frame (", "kernel:  1 tap, latency 0 frames",
                             "direct (exact), 1 thread\n", "1 block of 512 frames"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
    // The leading space confines the check to the number 1, so a count such as 21 taps would not
    // trip it.
    EXPECT_EQ(r.out.find(" 1 taps"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quenzel::cli
