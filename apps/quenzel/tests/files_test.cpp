// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel filter IN... DIR/`: each file into DIR under its own name, as cp
// does, -j at a time; a bad file among good ones harms none of them, the
// exit status is the worst, and the summary has one line per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Splits the summary into lines and sorts them, so the checks by index do not depend on the order
// in which parallel jobs report. The newline that ends the last line adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(FilterManyFiles, EachGoesIntoTheDirectoryAndABadOneHarmsNoOther) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 2 -b 16 " + dir / "a.wav" + " synth 1 pinknoise vol 0.5");
    Sox("-n -r 48000 -c 1 -b 24 " + dir / "b.flac" + " synth 1 pinknoise vol 0.5");
    Sox("-n -r 8000 -c 1 -b 16 " + dir / "low.wav" + " synth 1 pinknoise vol 0.5");
    std::ofstream(dir / "bad.wav") << "not a sound file";
    // OUT has to exist before the run: the next test shows several inputs with a missing OUT
    // refused with status 64.
    ASSERT_EQ(Shell("mkdir '" + dir / "out" + "'"), 0);
    // What one file at a time gives, for comparison.
    for (const std::string name : {"a.wav", "b.flac"})
        ASSERT_EQ(
            RunQuenzel({"filter", "-q", "--fc1", "5k", dir / name, dir / ("one-" + name)}).exitCode,
            0);

    // The same checks run for one job and for three, so neither the files nor the status may
    // depend on -j. b.flac comes after both failing inputs on the command line, so with one job it
    // shows that the run goes on past them.
    for (const std::string jobs : {"1", "3"}) {
        SCOPED_TRACE("-j " + jobs);
        // low.wav: 5 kHz is beyond its Nyquist, the set is rejected (2);
        // bad.wav cannot be read (1); the worst is 2.
        const RunResult r =
            RunQuenzel({"filter", "-j", jobs, "--fc1", "5k", dir / "a.wav", dir / "bad.wav",
                        dir / "low.wav", dir / "b.flac", dir / "out/"});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        // Failed files count too: four inputs, four lines. This is an ASSERT because the lines are
        // indexed from here on.
        ASSERT_EQ(lines.size(), 4u) << r.out;
        // rfind(prefix, 0) == 0 means "starts with"; the rest of the line is left free.
        EXPECT_EQ(lines[0].rfind(dir / "a.wav -> " +
                                     dir / "out/a.wav: 44100 frames (1.00 s), 44100 Hz, 2 channels",
                                 0),
                  0u)
            << lines[0];
        // b.flac sorts before bad.wav because '.' is less than 'a'.
        EXPECT_EQ(lines[1].rfind(dir / "b.flac -> " + dir / "out/b.flac: 48000 frames", 0), 0u)
            << lines[1];
        // The status in brackets is the file's own, 1 here and 2 for low.wav, while the program
        // exits with the larger.
        EXPECT_EQ(lines[2], dir / "bad.wav -> " + dir / "out/bad.wav: not written (exit 1)");
        EXPECT_EQ(lines[3], dir / "low.wav -> " + dir / "out/low.wav: not written (exit 2)");
        // Each error names its file.
        EXPECT_NE(r.err.find("quenzel: error: " + dir / "bad.wav: cannot read"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("quenzel: error: " + dir / "low.wav: the library rejected"),
                  std::string::npos)
            << r.err;
        // A failed input must leave nothing in DIR, neither an empty nor a partial file.
        EXPECT_EQ(DirectoryEntries(dir / "out"), (std::vector<std::string>{"a.wav", "b.flac"}));
        // Neither run passes --dither, so equal bytes also require the default processing to
        // repeat exactly from run to run.
        for (const std::string name : {"a.wav", "b.flac"})
            EXPECT_EQ(ReadBytes(dir / ("out/" + name)), ReadBytes(dir / ("one-" + name))) << name;
        ASSERT_EQ(Shell("rm -f '" + dir / "out" + "'/*"), 0);
    }
}

TEST(FilterManyFiles, OneFileIntoADirectoryAndWhatCannotWork) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 1 -b 16 " + dir / "a.wav" + " synth 0.1 pinknoise vol 0.5");
    Sox("-n -r 44100 -c 1 -b 16 " + dir / "b.wav" + " synth 0.1 pinknoise vol 0.5");
    // The copy in other/ gives two different inputs with one base name, which the collision case
    // below needs.
    ASSERT_EQ(Shell("mkdir '" + dir / "out" + "' '" + dir / "other" + "' && cp '" + dir / "a.wav" +
                    "' '" + dir / "other/a.wav" + "'"),
              0);
    // No trailing slash here: that the directory exists is enough for OUT to be taken as one.
    const RunResult one = RunQuenzel({"filter", "-q", dir / "a.wav", dir / "out"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(DirectoryEntries(dir / "out"), (std::vector<std::string>{"a.wav"}));

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // In order: several inputs with an OUT that does not exist, two inputs that end at one path,
    // standard input with a directory as OUT, and a single argument, which leaves no OUT.
    const Case cases[] = {
        {{dir / "a.wav", dir / "b.wav", dir / "c.wav"},
         "with 2 inputs, OUT '" + dir / "c.wav" + "' must be an existing directory"},
        {{dir / "a.wav", dir / "other/a.wav", dir / "out"},
         "two inputs would both be written to '" + dir / "out/a.wav" + "'"},
        {{"-", dir / "out"}, "standard input has no name to write under in '" + dir / "out" + "'"},
        {{dir / "a.wav"}, "OUT is required"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"filter"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuenzel(args);
        EXPECT_EQ(r.exitCode, 64) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // None of the refused runs may have added a file: b.wav, for one, is still absent. Only names
    // are compared, not contents.
    EXPECT_EQ(DirectoryEntries(dir / "out"), (std::vector<std::string>{"a.wav"}));
}

}  // namespace
}  // namespace quenzel::cli
