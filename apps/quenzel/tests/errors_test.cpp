// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Every way `quenzel filter` can fail: a one-line message, the exit code, no
// output file (an existing one is left as it was), IN untouched, and no
// temporary file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// message and hint are searched for as parts of their lines, so a row gives only the words that
// matter. The test itself checks the "quenzel:" prefixes and the number of lines.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // IN, OUT and the rest; "@" stands for the scratch directory
    // 1 is for files that cannot be read or written, 64 for a command line that makes no sense,
    // and 2 for parameters the library rejects.
    int exitCode;
    const char* message;  // part of the first line on stderr
    const char* hint;     // part of the second line, or nullptr when there is none
};

// Several rows sit just past a limit. 4294967297 is 2^32 + 1, which would turn into the valid
// count 1 if cut to 32 bits. 131073 taps is one more than minimum phase takes. With six channels,
// 22051 taps make 132306 samples, while 65536 leaves room for only 10922 taps per channel. The
// default Fc1 of 3000 Hz fails on the 5000 Hz file because Fs/2 is 2500 Hz there.
const ErrorCase ErrorCases[] = {
    {"missing_input",
     {"@/absent.wav", "@/out.wav"},
     1,
     "cannot read '@/absent.wav': No such file",
     nullptr},
    {"input_not_sound",
     {"@/notes.txt", "@/out.wav"},
     1,
     "cannot read '@/notes.txt' as sound",
     nullptr},
    {"input_is_directory", {"@", "@/out.wav"}, 1, "it is a directory", nullptr},
    {"unknown_option", {"@/in.wav", "@/out.wav", "--bogus"}, 64, "--bogus", nullptr},
    {"unknown_type",
     {"@/in.wav", "@/out.wav", "--type", "allpass"},
     64,
     "unknown type 'allpass'",
     nullptr},
    {"unknown_window",
     {"@/in.wav", "@/out.wav", "--window", "gauss"},
     64,
     "unknown window 'gauss'",
     nullptr},
    {"unknown_format",
     {"@/in.wav", "@/out.wav", "--format", "pcm12"},
     64,
     "unknown format 'pcm12'",
     nullptr},
    {"unknown_dither",
     {"@/in.wav", "@/out.wav", "--dither", "shaped"},
     64,
     "unknown dither 'shaped'",
     nullptr},
    {"unknown_container",
     {"@/in.wav", "@/out", "--container", "xyz"},
     64,
     "unknown container 'xyz'",
     nullptr},
    {"not_a_number", {"@/in.wav", "@/out.wav", "--fc1", "3q"}, 64, "--fc1", nullptr},
    {"taps_not_whole",
     {"@/in.wav", "@/out.wav", "--taps", "101.5"},
     64,
     "'101.5' is not a whole number",
     nullptr},
    {"taps_beyond_int", {"@/in.wav", "@/out.wav", "--taps", "4294967297"}, 64, "--taps", nullptr},
    {"gain_with_unit",
     {"@/in.wav", "@/out.wav", "--gain", "2x"},
     64,
     "'2x' is not a number",
     nullptr},
    {"block_zero", {"@/in.wav", "@/out.wav", "--block", "0"}, 64, "--block", nullptr},
    {"missing_output", {"@/in.wav"}, 64, "OUT is required", nullptr},
    {"gain_twice",
     {"@/in.wav", "@/out.wav", "--gain", "2", "--gain-db", "6"},
     64,
     "excludes",
     nullptr},
    {"atten_below_8_db",
     {"@/in.wav", "@/out.wav", "--atten", "5"},
     64,
     "--atten 5: Kaiser's formulas hold from 8 dB",
     nullptr},
    {"beta_with_another_window",
     {"@/in.wav", "@/out.wav", "--beta", "8", "--window", "hann"},
     64,
     "--beta designs with the Kaiser window; leave out --window hann",
     nullptr},
    {"rejected_fc1",
     {"@/in.wav", "@/out.wav", "--fc1", "30k"},
     2,
     "the library rejected the parameters: Wrong first corner frequency (Fc1) specified. "
     "CONDITION: 0 < Fc1 < Sampling Frequency /2",
     "Fc1 is 30000 Hz (--fc1); with Fs 44100 Hz (IN's rate) it must lie in 0 < Fc1 <= 22050 Hz"},
    {"rejected_fc1_default_on_a_5khz_file",
     {"@/five.wav", "@/out.wav"},
     2,
     "Wrong first corner frequency (Fc1) specified.",
     "Fc1 is 3000 Hz (the default); with Fs 5000 Hz (IN's rate) it must lie in 0 < Fc1 <= 2500 Hz"},
    {"rejected_fc2_missing",
     {"@/in.wav", "@/out.wav", "--type", "bandpass", "--fc1", "300"},
     2,
     "Wrong second corner frequency (Fc2) specified. CONDITION: 0 < Fc1 < Fc2 < Sampling Frequency "
     "/2",
     "--type bandpass needs --fc2, the upper corner: above Fc1 300 Hz and at most 22050 Hz"},
    {"rejected_fc2_below_fc1",
     {"@/in.wav", "@/out.wav", "--type", "bandstop", "--fc1", "3000", "--fc2", "2k"},
     2,
     "Wrong second corner frequency (Fc2) specified.",
     "Fc2 is 2000 Hz (--fc2); it must lie in Fc1 3000 Hz <= Fc2 <= Fs/2 = 22050 Hz"},
    {"rejected_gain",
     {"@/in.wav", "@/out.wav", "--gain", "-1"},
     2,
     "Wrong gain specified. CONDITION: 0 < Gain",
     "Gain is -1 (--gain); it must be above 0 and finite"},
    {"rejected_df",
     {"@/in.wav", "@/out.wav", "--df", "10"},
     2,
     "Wrong frequency transition width (dF) specified.",
     "dF is 10 Hz (--df); with Fs 44100 Hz (IN's rate) it must lie in 20 Hz <= dF <= 22050 Hz"},
    {"rejected_history_bound",
     {"@/six.wav", "@/out.wav", "--window", "kaiser", "--df", "20"},
     2,
     "Filter too long for the history buffer. CONDITION: Taps x Channels <= 65536",
     "dF 20 Hz (--df) with the kaiser window gives 22051 taps; x 6 channels (IN's channels) = "
     "132306 samples, more than 65536: give --df 41 or more, or --taps/--atten"},
    {"rejected_history_bound_even_for_one_channel_at_192_khz",
     {"@/high.wav", "@/out.wav", "--window", "kaiser", "--df", "20"},
     2,
     "Filter too long for the history buffer.",
     "dF 20 Hz (--df) with the kaiser window gives 96001 taps; x 1 channel (IN's channels) = "
     "96001 samples, more than 65536: give --df 30 or more, or --taps/--atten (up to 16777216 "
     "samples)"},
    {"rejected_df_where_no_df_fits_at_1_hz",
     {"@/one-hertz.wav", "@/out.wav", "--fc1", "0.25"},
     2,
     "Wrong frequency transition width (dF) specified.",
     "dF is 2000 Hz (the default); but with Fs 1 Hz (IN's rate) no dF fits: it must be at least 20 "
     "Hz "
     "and at most Fs/2 = 0.5 Hz, so Fs must be 40 Hz or more"},
    {"rejected_beta_94",
     {"@/in.wav", "@/out.wav", "--beta", "94"},
     2,
     "the library rejected the parameters: ",
     "--beta 94: beta must lie in 0 <= beta <= 80"},
    {"rejected_beta_98",
     {"@/in.wav", "@/out.wav", "--beta", "98"},
     2,
     "the library rejected the parameters: ",
     "--beta 98: beta must lie in 0 <= beta <= 80"},
    {"rejected_beta_1e30",
     {"@/in.wav", "@/out.wav", "--beta", "1e30"},
     2,
     "the library rejected the parameters: ",
     "beta must lie in 0 <= beta <= 80"},
    {"rejected_even_taps",
     {"@/in.wav", "@/out.wav", "--taps", "100"},
     2,
     "Wrong number of taps specified.",
     "--taps 100: the count must be odd and at least 1 (try 101)"},
    {"rejected_minimum_phase_past_its_limit",
     {"@/in.wav", "@/out.wav", "--phase", "minimum", "--taps", "131073"},
     2,
     "Wrong number of taps specified.",
     "--phase minimum takes at most 131072 taps, and the design has 131073"},
    {"output_directory_missing",
     {"@/in.wav", "@/no/such/dir/out.wav"},
     1,
     "cannot write '@/no/such/dir/out.wav'",
     nullptr},
    {"output_extension_unknown",
     {"@/in.wav", "@/out.xyz"},
     1,
     "cannot write '@/out.xyz': libsndfile writes no format with the extension '.xyz'; it writes: "
     "aif, aifc, aiff, au",
     nullptr},
    {"output_without_extension",
     {"@/in.wav", "@/out"},
     1,
     "it has no extension to tell the format; add one or give --container",
     nullptr},
    {"output_cannot_hold_channels",
     {"@/six.wav", "@/out.voc"},
     1,
     "VOC (Creative Labs) cannot hold 32 bit float samples in 6 channels",
     nullptr},
    {"opus_at_44100_hz",
     {"@/in.wav", "@/out.opus"},
     1,
     "Opus holds 8000, 12000, 16000, 24000 or 48000 Hz, IN is 44100 Hz",
     nullptr},
    {"output_write_protected",
     {"@/in.wav", "@/locked.wav"},
     1,
     "'@/locked.wav' is write-protected (mode 0444); use --force",
     nullptr},
    {"output_is_input", {"@/in.wav", "@/in.wav"}, 1, "is the input file; use --in-place", nullptr},
    {"output_is_input_by_another_path",
     {"@/in.wav", "@/sub/../in.wav"},
     1,
     "use --in-place",
     nullptr},
    {"output_is_input_hard_link", {"@/in.wav", "@/link.wav"}, 1, "use --in-place", nullptr},
};

// Replaces each "@", so "@/in.wav" becomes the path of in.wav in the scratch directory. The search
// starts again from the front after each replacement, so the directory's own path must not contain
// "@", or the loop would not end.
std::string Expand(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
    return text;
}

// Names the row in a failure message in place of a dump of its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterErrors : public ::testing::TestWithParam<ErrorCase> {};

// Every row gets the same full set of files, whichever of them it uses. The directory listing and
// the bytes of IN are recorded before the run and compared after it, which is how a stray output
// or a changed input is noticed.
TEST_P(FilterErrors, FailCleanly) {
    const ErrorCase& c = GetParam();
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
               Noise(2000, 0.5f, 16, 1u));
    // Six channels serve two rows: the history bound, which counts taps times channels, and the
    // VOC container, which cannot hold that many.
    WriteSound(dir / "six.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 6, Noise(600, 0.5f, 0, 2u));
    // At 5000 Hz the default corner of 3000 Hz lies above Fs/2, so a command without any options
    // is rejected.
    WriteSound(dir / "five.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 5000, 1,
               Noise(500, 0.5f, 16, 3u));
    // At 192 kHz a dF of 20 Hz needs 96001 taps, which is past 65536 even with one channel.
    WriteSound(dir / "high.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 192000, 1,
               Noise(500, 0.5f, 16, 4u));
    // At 1 Hz the largest dF, Fs/2 = 0.5 Hz, is below the smallest, 20 Hz, so no value fits. The
    // two limits first meet at 40 Hz.
    WriteSound(dir / "one-hertz.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1,
               Noise(10, 0.5f, 16, 5u));
    std::ofstream(dir / "locked.wav") << "precious";
    // chmod sets the mode exactly, unaffected by the umask, and the expected message quotes it as
    // 0444.
    chmod((dir / "locked.wav").c_str(), 0444);
    std::ofstream(dir / "notes.txt") << "not a sound file\n";
    // The row with "@/sub/../in.wav" needs this directory, because the system resolves each part
    // of the path in turn.
    mkdir((dir / "sub").c_str(), 0755);
    // A hard link is the same file under a second name, so comparing path texts cannot reveal it.
    // The test stops if the link fails, as that row would then write to an ordinary new file.
    ASSERT_EQ(link((dir / "in.wav").c_str(), (dir / "link.wav").c_str()), 0);
    // Taken after all the setup, so that any later difference comes from the command.
    const std::vector<std::string> before = dir.Entries();
    const std::string input = ReadBytes(dir / "in.wav");

    std::vector<std::string> args = {"filter"};
    for (const std::string& a : c.args) args.push_back(Expand(a, dir.path()));
    const RunResult r = RunQuenzel(args);

    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // rfind with position 0 tries only the start of the text, so it returns 0 exactly when stderr
    // begins with this prefix.
    EXPECT_EQ(r.err.rfind("quenzel: error: ", 0), 0u) << r.err;
    // One line, and for a rejected set one more that says what to do.
    const std::size_t end = r.err.find('\n');
    // The position is used to cut out the first line below, so a missing newline has to end the
    // test here.
    ASSERT_NE(end, std::string::npos) << r.err;
    // The message is expanded like the arguments, since it may quote a path in the scratch
    // directory.
    EXPECT_NE(r.err.substr(0, end).find(Expand(c.message, dir.path())), std::string::npos) << r.err;
    if (c.hint == nullptr) {
        // The first newline is also the last character, so nothing follows the error line.
        EXPECT_EQ(end, r.err.size() - 1) << "one line: " << r.err;
    } else {
        const std::string second = r.err.substr(end + 1);
        EXPECT_EQ(second.rfind("quenzel: ", 0), 0u) << r.err;
        EXPECT_NE(second.find(c.hint), std::string::npos) << r.err;
        // The same check on what follows the first line: its only newline ends it, which makes two
        // lines in total.
        EXPECT_EQ(second.find('\n'), second.size() - 1) << "two lines: " << r.err;
    }
    // OUT would show up here as a new name, and so would a temporary file under any name.
    EXPECT_EQ(dir.Entries(), before) << "an output or temporary file was left";
    // This matters most where OUT is IN under the same or another name, since writing there would
    // destroy the source.
    EXPECT_EQ(ReadBytes(dir / "in.wav"), input);
}

// Each row's name ends up in its test's name, which allows running one row alone with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, FilterErrors, ::testing::ValuesIn(ErrorCases),
                         [](const auto& test) { return std::string(test.param.name); });

// These filters are accepted and run with exit code 0, but their result is probably not what the
// user wanted. Every run has -q, so the test also fixes that quiet mode does not hide warnings.
TEST(FilterWarnings, SayWhenAnAcceptedFilterDoesNothingUseful) {
    struct Case {
        const char* name;
        // Used twice: as the rate of the input file for filter and as --fs for design.
        int rate;
        std::vector<std::string> args;
        const char* warning;  // "" for none
    };
    // A corner exactly at Fs/2 is still accepted, so it earns a warning and not an error: 22050 Hz
    // at 44100 Hz, or the default 3000 Hz at 6000 Hz. The last two rows expect silence and guard
    // against warnings about ordinary filters.
    const Case cases[] = {
        {"lowpass_at_nyquist",
         44100,
         {"--fc1", "22050"},
         "Fc1 22050 Hz (--fc1) is Fs/2 for Fs 44100 Hz (IN's rate): a lowpass there passes "
         "everything"},
        {"default_on_a_6_khz_file",
         6000,
         {},
         "Fc1 3000 Hz (the default) is Fs/2 for Fs 6000 Hz (IN's rate): a lowpass there passes "
         "everything"},
        {"highpass_at_nyquist",
         44100,
         {"--type", "highpass", "--fc1", "22.05k"},
         "a highpass there stops everything"},
        {"bandstop_fc1_is_fc2",
         44100,
         {"--type", "bandstop", "--fc1", "1k", "--fc2", "1k"},
         "a bandstop with Fc1 = Fc2 = 1000 Hz stops nothing: it only scales by the gain"},
        {"fc2_given_to_a_lowpass",
         44100,
         {"--fc1", "1k", "--fc2", "5k"},
         "--fc2 5000 Hz is ignored: a lowpass has one corner, --fc1"},
        {"atten_beyond_float_taps",
         48000,
         {"--atten", "500"},
         "--atten 500 dB: the design stops only "},
        {"atten_within_reach", 48000, {"--atten", "100"}, ""},
        {"useful_lowpass", 44100, {"--fc1", "5k"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 1,
                   Noise(2000, 0.5f, 16, 1u));
        std::vector<std::string> args = {"filter", "-q", dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (*c.warning == '\0') {
            // The whole of stderr has to be empty, so a warning of any other kind fails here too.
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.rfind("quenzel: warning: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
        }
        // design warns alike.
        std::vector<std::string> design = {"design", "-q", "--fs", std::to_string(c.rate)};
        design.insert(design.end(), c.args.begin(), c.args.end());
        // Only the presence of a warning is compared, not its words, because design has no input
        // file and cannot speak of IN's rate.
        EXPECT_EQ(RunQuenzel(design).err.empty(), *c.warning == '\0');
    }
}

TEST(FilterErrors, LeaveAnExistingOutputAsItWas) {
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(1000, 0.5f, 16, 1u));
    std::ofstream(dir / "out.wav") << "precious";
    // The two sets fail at different stages: Fc1 of 0 is a number the library rejects, while
    // "nope" is not a filter type at all.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--fc1", "0"}, {"--format", "float", "--type", "nope"}}) {
        std::vector<std::string> args = {"filter", dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_NE(RunQuenzel(args).exitCode, 0);
        // Both passes use the same file, so the second also depends on the first having left it
        // alone.
        EXPECT_EQ(ReadBytes(dir / "out.wav"), "precious");
        // The listing is exact, so a temporary file beside the output fails the test as well.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
    }
}

// All cases share one directory that starts empty and has to be empty after each of them.
TEST(DesignErrors, FailCleanly) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // A std::string rather than a literal, because some messages contain the scratch path,
        // known only at run time.
        std::string message;
    };
    // The / that joins paths binds tighter than +, so each path is complete before the text around
    // it is added. The .png case expects a suggestion with the same name and the ending .svg.
    const Case cases[] = {
        {{"--csv", dir / "missing/r.csv"}, 1, "cannot write '" + dir / "missing/r.csv" + "'"},
        {{"--csv", dir.path()}, 1, "it is a directory"},
        {{"--plot", dir / "r.png"}, 64, "the plot is drawn as SVG only; name it " + dir / "r.svg"},
        {{"--save-taps", "-", "--csv", "-"},
         64,
         "only one of --csv, --plot and --save-taps can be -"},
        {{"--points", "1"}, 64, "--points"},
        {{"--channels", "0"}, 2, "Channels is 0 (--channels); it must be at least 1"},
        {{"--fs", "-44100"}, 2, "Fs -44100 Hz (--fs) must be above 0 Hz"},
        {{"--type", "bandstop", "--fc1", "1k", "--save-taps", dir / "t.txt"},
         2,
         "--type bandstop needs --fc2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"design"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // The text may stand anywhere in stderr, so it can come from the error line or from the
        // hint below it.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Some cases name a valid file in this directory, such as t.txt for --save-taps; it must
        // not be created when the design is rejected.
        EXPECT_TRUE(dir.Entries().empty());
    }
}

}  // namespace
}  // namespace quenzel::cli
