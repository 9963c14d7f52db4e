// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `… | quenzel filter - - | …` streams: WAV and AU from a pipe are read as
// they come and written as they go, so the first filtered frames come out
// while the producer still holds back the rest. The producer here is slow
// on purpose: it sends the start of a stream sox wrote, then waits for
// output before it sends the remainder. The whole output equals the same
// run on the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"

extern char** environ;

namespace quenzel::cli {
namespace {

using namespace testing;

struct Piped {
    pid_t pid;
    int in;   // the program's standard input, ours to write
    int out;  // its standard output, ours to read
};

Piped Start(std::vector<std::string> args) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    args.insert(args.begin(), QUENZEL_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (const int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("cannot start the program");
    return {pid, in[1], out[0]};
}

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
}

// Reads what is there within `milliseconds`, appending to `got`; false at the end.
bool ReadSome(int fd, std::string& got, int milliseconds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return true;
    char buffer[1 << 16];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
    return true;
}

struct StreamCase {
    const char* name;
    const char* soxType;  // what sox writes to the pipe
    std::size_t header;   // bytes of header before the samples
};

class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, GivesItsFirstFramesBeforeTheInputEnds) {
    const StreamCase& c = GetParam();
    ScratchDirectory dir;
    const std::string stream = dir / "stream";
    // Ten seconds of stereo 16-bit sound as sox writes it to a pipe.
    ASSERT_EQ(Shell(std::string("sox -n -r 44100 -c 2 -b 16 -t ") + c.soxType +
                    " - synth 10 pinknoise vol 0.5 2> /dev/null | cat > '" + stream + "'"),
              0);
    const std::string input = ReadBytes(stream);
    signal(SIGPIPE, SIG_IGN);
    const Piped run = Start({"filter", "-q", "-", "-"});
    // The header and a fifth of a second, then nothing until output comes.
    const std::size_t first = c.header + 44100 / 5 * 4;
    WriteAll(run.in, input.substr(0, first));
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    while (output.size() < c.header + 4096 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        ASSERT_TRUE(ReadSome(run.out, output, 100)) << "the program ended early";
    EXPECT_GE(output.size(), c.header + 4096) << "nothing came out while the input was held back";
    // Then the rest, beside reading the output to its end.
    std::thread rest([&] {
        WriteAll(run.in, input.substr(first));
        close(run.in);
    });
    while (ReadSome(run.out, output, 1000)) {
    }
    rest.join();
    close(run.out);
    int status = 0;
    waitpid(run.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The same samples as the run on the file sox wrote.
    const std::string streamed = dir / (std::string("streamed.") + c.name);
    const std::string reference = dir / (std::string("reference.") + c.name);
    { std::ofstream(streamed, std::ios::binary) << output; }
    ASSERT_EQ(RunQuenzel({"filter", "-q", stream, reference}).exitCode, 0);
    const Sound a = ReadSound(streamed);
    const Sound b = ReadSound(reference);
    EXPECT_EQ(a.frames(), 441000);
    EXPECT_EQ(a.info.format, b.info.format);
    EXPECT_EQ(a.samples, b.samples);
}

TEST(Streaming, StopsAtCtrlCWhileThePipeKeepsItWaiting) {
    ScratchDirectory dir;
    ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 -t wav - synth 1 pinknoise 2> /dev/null | cat > '" +
                    dir / "stream" + "'"),
              0);
    const std::string input = ReadBytes(dir / "stream");
    signal(SIGPIPE, SIG_IGN);
    for (const auto& [sig, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(sig);
        // Into a file: a fifth of a second, then the producer goes quiet.
        const Piped run = Start({"filter", "-q", "-", dir / "out.wav"});
        WriteAll(run.in, input.substr(0, 44 + 44100 / 5 * 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(run.pid, sig);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(run.pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool ended = WIFEXITED(status) || WIFSIGNALED(status);
        if (!ended) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
        }
        close(run.in);
        close(run.out);
        ASSERT_TRUE(ended) << "still waiting on the pipe 5 s after the signal";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), exitCode);
        EXPECT_FALSE(Exists(dir / "out.wav"));
    }
}

// sox writes a 44-byte WAV header and a 44-byte AU header ("Processed by SoX").
INSTANTIATE_TEST_SUITE_P(Containers, Streaming,
                         ::testing::Values(StreamCase{"wav", "wav", 44},
                                           StreamCase{"au", "au", 44}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quenzel::cli
