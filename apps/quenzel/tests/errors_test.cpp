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

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // IN, OUT and the rest; "@" stands for the scratch directory
    int exitCode;
    const char* message;  // part of the one line on stderr
};

const ErrorCase ErrorCases[] = {
    {"missing_input", {"@/absent.wav", "@/out.wav"}, 1, "cannot read '@/absent.wav': No such file"},
    {"input_not_sound", {"@/notes.txt", "@/out.wav"}, 1, "cannot read '@/notes.txt' as sound"},
    {"input_without_audio", {"@/empty.wav", "@/out.wav"}, 1, "'@/empty.wav' holds no audio"},
    {"input_is_directory", {"@", "@/out.wav"}, 1, "it is a directory"},
    {"unknown_option", {"@/in.wav", "@/out.wav", "--bogus"}, 64, "--bogus"},
    {"unknown_type", {"@/in.wav", "@/out.wav", "--type", "allpass"}, 64, "unknown type 'allpass'"},
    {"unknown_window",
     {"@/in.wav", "@/out.wav", "--window", "gauss"},
     64,
     "unknown window 'gauss'"},
    {"unknown_format", {"@/in.wav", "@/out.wav", "--format", "pcm8"}, 64, "unknown format 'pcm8'"},
    {"not_a_number", {"@/in.wav", "@/out.wav", "--fc1", "3k"}, 64, "--fc1"},
    {"block_zero", {"@/in.wav", "@/out.wav", "--block", "0"}, 64, "--block"},
    {"missing_output", {"@/in.wav"}, 64, "OUT is required"},
    {"rejected_fc1",
     {"@/in.wav", "@/out.wav", "--fc1", "30000"},
     2,
     "the library rejected the parameters: Wrong first corner frequency (Fc1) specified. "
     "CONDITION: 0 < Fc1 < Sampling Frequency /2"},
    {"rejected_fc2",
     {"@/in.wav", "@/out.wav", "--type", "bandstop", "--fc1", "3000"},
     2,
     "Wrong second corner frequency (Fc2) specified. CONDITION: 0 < Fc1 < Fc2 < Sampling Frequency "
     "/2"},
    {"rejected_gain",
     {"@/in.wav", "@/out.wav", "--gain", "-1"},
     2,
     "Wrong gain specified. CONDITION: 0 < Gain"},
    {"rejected_history_bound",
     {"@/six.wav", "@/out.wav", "--window", "kaiser", "--df", "20"},
     2,
     "Filter too long for the history buffer."},
    {"output_directory_missing",
     {"@/in.wav", "@/no/such/dir/out.wav"},
     1,
     "cannot write '@/no/such/dir/out.wav'"},
    {"output_is_directory", {"@/in.wav", "@/sub"}, 1, "cannot write '@/sub': it is a directory"},
    {"output_cannot_hold_format",
     {"@/in.wav", "@/out.flac", "--format", "float"},
     1,
     "cannot hold 32 bit float samples"},
    {"output_is_input", {"@/in.wav", "@/in.wav"}, 1, "is the input file; use --in-place"},
    {"output_is_input_by_another_path", {"@/in.wav", "@/sub/../in.wav"}, 1, "use --in-place"},
    {"output_is_input_hard_link", {"@/in.wav", "@/link.wav"}, 1, "use --in-place"},
};

std::string Expand(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
    return text;
}

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FilterErrors, FailCleanly) {
    const ErrorCase& c = GetParam();
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
               Noise(2000, 0.5f, 16, 1u));
    WriteSound(dir / "six.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 6, Noise(600, 0.5f, 0, 2u));
    WriteSound(dir / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, {});
    std::ofstream(dir / "notes.txt") << "not a sound file\n";
    mkdir((dir / "sub").c_str(), 0755);
    ASSERT_EQ(link((dir / "in.wav").c_str(), (dir / "link.wav").c_str()), 0);
    const std::vector<std::string> before = dir.Entries();
    const std::string input = ReadBytes(dir / "in.wav");

    std::vector<std::string> args = {"filter"};
    for (const std::string& a : c.args) args.push_back(Expand(a, dir.path()));
    const RunResult r = RunQuenzel(args);

    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err.rfind("quenzel: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(Expand(c.message, dir.path())), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(dir.Entries(), before) << "an output or temporary file was left";
    EXPECT_EQ(ReadBytes(dir / "in.wav"), input);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterErrors, ::testing::ValuesIn(ErrorCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FilterErrors, LeaveAnExistingOutputAsItWas) {
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(1000, 0.5f, 16, 1u));
    std::ofstream(dir / "out.wav") << "precious";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--fc1", "0"}, {"--format", "float", "--type", "nope"}}) {
        std::vector<std::string> args = {"filter", dir / "in.wav", dir / "out.wav"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_NE(RunQuenzel(args).exitCode, 0);
        EXPECT_EQ(ReadBytes(dir / "out.wav"), "precious");
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
    }
}

TEST(DesignErrors, FailCleanly) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"--csv", dir / "missing/r.csv"}, 1, "cannot write '" + dir / "missing/r.csv" + "'"},
        {{"--plot", dir.path()}, 1, "it is a directory"},
        {{"--points", "1"}, 64, "--points"},
        {{"--channels", "0"}, 2, "Wrong number of channels specified."},
        {{"--fs", "-44100"}, 2, "Wrong first corner frequency (Fc1) specified."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"design"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(dir.Entries().empty());
    }
}

}  // namespace
}  // namespace quenzel::cli
