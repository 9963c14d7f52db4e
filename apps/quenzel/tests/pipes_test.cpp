// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `-` as IN reads standard input and as OUT writes standard output, in the
// container IN or --container names; the summary then goes to stderr. Each
// pipeline must give the bytes the same run on named files gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

struct PipeCase {
    const char* name;
    const char* input;      // fixture in the scratch directory
    const char* pipeline;   // $Q is the program, $D the directory; writes $D/out
    const char* reference;  // the same run on files, writing $D/ref
};

const PipeCase PipeCases[] = {
    {"wav_in_and_out", "in.wav", "cat $D/in.wav | $Q filter - - > $D/out",
     "$Q filter $D/in.wav $D/ref.wav"},
    {"flac_in_and_out", "in.flac", "cat $D/in.flac | $Q filter - - > $D/out",
     "$Q filter $D/in.flac $D/ref.flac"},
    {"wav_in_flac_out", "in.wav", "cat $D/in.wav | $Q filter - - --container flac > $D/out",
     "$Q filter $D/in.wav $D/ref.flac"},
    {"flac_from_sox_to_sox", "in.wav",
     "sox $D/in.wav -t flac - | $Q filter - - --container wav | sox -t wav - -t wav $D/out",
     "$Q filter $D/in.wav $D/ref.wav && sox $D/ref.wav -t wav $D/ref.sox && mv $D/ref.sox "
     "$D/ref.wav"},
    {"named_in_stdout_out", "in.wav", "$Q filter $D/in.wav - --fc1 1k > $D/out",
     "$Q filter $D/in.wav $D/ref.wav --fc1 1k"},
};

std::string Expand(const std::string& text, const ScratchDirectory& dir) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "$Q") == 0) {
            out += Program();
            ++i;
        } else if (text.compare(i, 2, "$D") == 0) {
            out += "'" + dir.path() + "'";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void PrintTo(const PipeCase& c, std::ostream* os) {
    *os << c.name;
}

class Pipes : public ::testing::TestWithParam<PipeCase> {};

TEST_P(Pipes, GiveTheBytesOfTheSameRunOnFiles) {
    const PipeCase& c = GetParam();
    ScratchDirectory dir;
    Sox("-n -r 48000 -c 2 -b 16 " + dir / "in.wav" + " synth 0.3 pinknoise vol 0.5");
    Sox(dir / "in.wav" + " " + dir / "in.flac");
    const std::string err = dir / "err";
    std::string pipeline = "(";
    pipeline += Expand(c.pipeline, dir);
    pipeline += ") 2> ";
    pipeline += "'" + err + "'";
    ASSERT_EQ(Shell(pipeline), 0) << ReadBytes(err);
    ASSERT_EQ(Shell(Expand(c.reference, dir) + " > /dev/null"), 0);
    std::string reference;
    for (const char* name : {"ref.wav", "ref.flac"})
        if (Exists(dir / name)) reference = ReadBytes(dir / name);
    EXPECT_FALSE(reference.empty());
    EXPECT_EQ(ReadBytes(dir / "out"), reference);
    // The summary is on stderr, where it does not mix with the sound.
    if (std::string(c.pipeline).find("sox") == std::string::npos) {
        EXPECT_NE(ReadBytes(err).find("-> standard output"), std::string::npos) << ReadBytes(err);
    }
}

INSTANTIATE_TEST_SUITE_P(Pipelines, Pipes, ::testing::ValuesIn(PipeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Pipes, EmptyStandardInputIsAFileError) {
    const RunResult r = RunQuenzel({"filter", "-", "-"});  // stdin is /dev/null
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot read standard input as sound"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace quenzel::cli
