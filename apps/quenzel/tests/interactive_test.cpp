// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a user at a terminal sees: a progress bar for long files only, and
// Ctrl-C stopping a run without leaving anything behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// Runs `command` with a pseudo-terminal as stdout and stderr (script(1)),
// returning what the terminal received.
std::string OnTerminal(const std::string& command, const ScratchDirectory& dir) {
    const std::string capture = dir / "terminal.txt";
    const std::string line = "script -qfec '" + command + "' /dev/null > '" + capture + "' 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return ReadBytes(capture);
}

TEST(Progress, IsDrawnOnATerminalForLongFilesOnly) {
    if (std::system("command -v script > /dev/null") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    ScratchDirectory dir;
    WriteSound(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
               Noise(8000 * 12, 0.5f, 16, 4u));
    WriteSound(dir / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
               Noise(8000 * 8, 0.5f, 16, 4u));
    const std::string program = QUENZEL_CLI_PATH;

    const std::string long_run =
        OnTerminal(program + " filter " + dir / "long.wav" + " " + dir / "a.wav", dir);
    EXPECT_NE(long_run.find("\r[" + std::string(40, '#') + "] 100%"), std::string::npos)
        << long_run;
    // The bar reaches 100 % and is wiped before the summary, leaving the
    // terminal's line clean.
    EXPECT_NE(long_run.find("100%\r\033[K" + dir / "long.wav" + " -> "), std::string::npos)
        << long_run;
    // -q prints nothing but errors and warnings: no bar either.
    EXPECT_EQ(OnTerminal(program + " filter -q " + dir / "long.wav" + " " + dir / "q.wav", dir),
              "");

    const std::string short_run =
        OnTerminal(program + " filter -q " + dir / "short.wav" + " " + dir / "b.wav", dir);
    EXPECT_EQ(short_run, "");
    // Not on a terminal: nothing, however long the file.
    EXPECT_EQ(RunQuenzel({"filter", "-q", dir / "long.wav", dir / "c.wav"}).err, "");
}

TEST(Progress, FitsTheTerminalAndCoversABatchOfFiles) {
    if (std::system("command -v script > /dev/null") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    ScratchDirectory dir;
    for (const char* name : {"a.wav", "b.wav"})
        WriteSound(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1,
                   Noise(8000 * 12, 0.5f, 16, 4u));
    ASSERT_EQ(Shell("mkdir '" + dir / "out" + "'"), 0);
    const std::string program = QUENZEL_CLI_PATH;

    // 30 columns: "\r[" 22 marks "] 100%" and no more.
    const std::string narrow = OnTerminal(
        "stty cols 30; " + program + " filter " + dir / "a.wav" + " " + dir / "n.wav", dir);
    EXPECT_NE(narrow.find("\r[" + std::string(22, '#') + "] 100%"), std::string::npos) << narrow;
    EXPECT_EQ(narrow.find(std::string(23, '#')), std::string::npos) << narrow;

    const std::string batch = OnTerminal(
        program + " filter -j 2 " + dir / "a.wav" + " " + dir / "b.wav" + " " + dir / "out", dir);
    EXPECT_NE(batch.find("] 100%\r\033[K"), std::string::npos) << batch;
    EXPECT_NE(batch.find("a.wav -> "), std::string::npos) << batch;
    EXPECT_EQ(OnTerminal(program + " filter -q -j 2 --force " + dir / "a.wav" + " " +
                             dir / "b.wav" + " " + dir / "out",
                         dir),
              "");
}

TEST(Interrupt, StopsARunAndLeavesNoFileWithTheSignalsExitStatus) {
    const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}};
    ScratchDirectory dir;
    // A long kernel on a minute of sound, on one thread: seconds of work even
    // on a machine of many cores, cut short below.
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(44100 * 60, 0.5f, 16, 8u));
    std::ofstream(dir / "out.wav") << "kept";
    const std::vector<std::string> before = dir.Entries();
    for (const auto& [signal, exitCode] : signals) {
        const int status = RunUntilSignalled({"filter", "-q", dir / "in.wav", dir / "out.wav",
                                              "--window", "kaiser", "--df", "20", "--threads", "1"},
                                             signal);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) GTEST_SKIP() << "the run finished before the signal";
        EXPECT_EQ(WEXITSTATUS(status), exitCode) << "signal " << signal;
        EXPECT_EQ(dir.Entries(), before);
        EXPECT_EQ(ReadBytes(dir / "out.wav"), "kept");
    }
}

TEST(Interrupt, StopsALongDesignAndItsReport) {
    // Seconds in the library's designer and in measuring the response, where
    // no block boundary comes to look at the signal.
    ScratchDirectory dir;
    WriteSound(dir / "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1,
               Noise(4410, 0.5f, 16, 8u));
    std::ofstream(dir / "out.wav") << "kept";
    const std::vector<std::vector<std::string>> runs = {
        {"filter", "-q", dir / "in.wav", dir / "out.wav", "--taps", "16777215", "--window",
         "kaiser"},
        {"design", "--taps", "4000001", "--window", "kaiser"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
            const int status = RunUntilSignalled(args, signal, 200);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), exitCode) << "signal " << signal;
        }
    }
    EXPECT_EQ(ReadBytes(dir / "out.wav"), "kept");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

}  // namespace
}  // namespace quenzel::cli
