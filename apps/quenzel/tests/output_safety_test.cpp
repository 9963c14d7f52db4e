// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What OUT names is never harmed: devices, FIFOs and pipes are written, not
// replaced; symlinks are followed; a hard link's other names keep their
// content; a write-protected file is refused unless --force; a run killed
// with SIGKILL leaves nothing behind. Every case is held against the bytes
// the same command writes to a new regular file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

struct Fixture {
    ScratchDirectory dir;
    std::string reference;  // the bytes of `filter in.wav new.wav`
    Fixture() {
        Sox("-n -r 44100 -c 2 -b 16 " + dir / "in.wav" + " synth 0.5 pinknoise vol 0.5");
        const RunResult r = RunQuenzel({"filter", "-q", dir / "in.wav", dir / "new.wav"});
        if (r.exitCode != 0) throw std::runtime_error(r.err);
        reference = ReadBytes(dir / "new.wav");
    }
};

mode_t ModeOf(const std::string& path, bool follow = true) {
    struct stat st {};
    (follow ? stat : lstat)(path.c_str(), &st);
    return st.st_mode;
}

struct SafetyCase {
    const char* name;
    // Makes OUT (named "out" or as the case says) in the directory.
    std::function<void(const Fixture&)> prepare;
    std::vector<std::string> extra;
    int exitCode;
    const char* err;  // part of stderr
    std::function<void(const Fixture&)> check;
};

const SafetyCase SafetyCases[] = {
    {"new_file_gets_the_umask_mode",
     [](const Fixture&) {},
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_EQ(ReadBytes(f.dir / "out.wav"), f.reference);
         const mode_t mask = umask(0);
         umask(mask);
         EXPECT_EQ(ModeOf(f.dir / "out.wav") & 0777, 0666 & ~mask);
     }},
    {"existing_file_keeps_its_mode",
     [](const Fixture& f) {
         std::ofstream(f.dir / "out.wav") << "old";
         chmod((f.dir / "out.wav").c_str(), 0640);
     },
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_EQ(ReadBytes(f.dir / "out.wav"), f.reference);
         EXPECT_EQ(ModeOf(f.dir / "out.wav") & 0777, 0640u);
     }},
    {"symlink_is_followed_and_its_target_replaced",
     [](const Fixture& f) {
         mkdir((f.dir / "elsewhere").c_str(), 0755);
         std::ofstream(f.dir / "elsewhere/target.wav") << "old";
         ASSERT_EQ(symlink("elsewhere/target.wav", (f.dir / "out.wav").c_str()), 0);
     },
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_TRUE(S_ISLNK(ModeOf(f.dir / "out.wav", false)));
         EXPECT_EQ(ReadBytes(f.dir / "elsewhere/target.wav"), f.reference);
         // The temporary lived in the target's directory and is gone.
         EXPECT_EQ(DirectoryEntries(f.dir / "elsewhere"), std::vector<std::string>{"target.wav"});
     }},
    {"dangling_symlink_creates_its_target",
     [](const Fixture& f) { ASSERT_EQ(symlink("made.wav", (f.dir / "out.wav").c_str()), 0); },
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_TRUE(S_ISLNK(ModeOf(f.dir / "out.wav", false)));
         EXPECT_EQ(ReadBytes(f.dir / "made.wav"), f.reference);
     }},
    {"hard_link_is_replaced_under_its_name_only",
     [](const Fixture& f) {
         std::ofstream(f.dir / "out.wav") << "old";
         ASSERT_EQ(link((f.dir / "out.wav").c_str(), (f.dir / "other.wav").c_str()), 0);
     },
     {},
     0,
     "has 2 hard links: it is replaced under this name, the other names keep the old content",
     [](const Fixture& f) {
         EXPECT_EQ(ReadBytes(f.dir / "out.wav"), f.reference);
         EXPECT_EQ(ReadBytes(f.dir / "other.wav"), "old");
     }},
    {"write_protected_file_is_refused",
     [](const Fixture& f) {
         std::ofstream(f.dir / "out.wav") << "old";
         chmod((f.dir / "out.wav").c_str(), 0444);
     },
     {},
     1,
     "is write-protected (mode 0444); use --force to replace it",
     [](const Fixture& f) { EXPECT_EQ(ReadBytes(f.dir / "out.wav"), "old"); }},
    {"write_protected_file_is_replaced_with_force",
     [](const Fixture& f) {
         std::ofstream(f.dir / "out.wav") << "old";
         chmod((f.dir / "out.wav").c_str(), 0444);
     },
     {"--force"},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_EQ(ReadBytes(f.dir / "out.wav"), f.reference);
         EXPECT_EQ(ModeOf(f.dir / "out.wav") & 0777, 0444u);
     }},
    {"fifo_is_written_not_replaced",
     [](const Fixture& f) {
         ASSERT_EQ(mkfifo((f.dir / "out.wav").c_str(), 0644), 0);
         // A reader that copies what arrives into a file.
         std::thread([path = f.dir / "out.wav", copy = f.dir / "from-fifo"] {
             std::ifstream in(path, std::ios::binary);
             std::ofstream(copy, std::ios::binary) << in.rdbuf();
         }).detach();
     },
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(f.dir / "out.wav")));
         const std::size_t size = WavData(f.reference).size();
         for (int i = 0; i < 100 && WavData(ReadBytes(f.dir / "from-fifo")).size() < size; ++i)
             std::this_thread::sleep_for(std::chrono::milliseconds(10));
         // Streamed as it came: the same samples after a header of open length.
         const std::string fifo = ReadBytes(f.dir / "from-fifo");
         EXPECT_TRUE(IsStreamedWav(fifo));
         EXPECT_EQ(WavData(fifo), WavData(f.reference));
     }},
    {"character_device_is_written_not_replaced",
     [](const Fixture& f) {
         // A null device of our own, so that a fault cannot touch /dev/null.
         if (mknod((f.dir / "out.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             GTEST_SKIP() << "mknod needs root";
     },
     {},
     0,
     "",
     [](const Fixture& f) {
         EXPECT_TRUE(S_ISCHR(ModeOf(f.dir / "out.wav")));
         EXPECT_EQ(ReadBytes(f.dir / "out.wav"), "");
     }},
};

void PrintTo(const SafetyCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputSafety : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(OutputSafety, LeavesWhatOutNamesAsItShouldBe) {
    const SafetyCase& c = GetParam();
    Fixture f;
    c.prepare(f);
    if (::testing::Test::IsSkipped()) return;
    std::vector<std::string> args = {"filter", "-q", f.dir / "in.wav", f.dir / "out.wav"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = RunQuenzel(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    c.check(f);
    for (const std::string& name : f.dir.Entries())
        EXPECT_EQ(name.find(".quenzel-"), std::string::npos) << "temporary left: " << name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputSafety, ::testing::ValuesIn(SafetyCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(OutputSafety, PipesGetTheSamplesOfAFileAndAFileInPlaceItsBytes) {
    Fixture f;
    const std::string in = f.dir / "in.wav";
    // /dev/stdout on a pipe, and -, both with stdout a pipe: streamed.
    for (const std::string out : {"/dev/stdout", "-"}) {
        SCOPED_TRACE(out);
        const std::string copy = f.dir / "piped.wav";
        ASSERT_EQ(Shell(Program() + " filter -q '" + in + "' " + out + " | cat > '" + copy + "'"),
                  0);
        EXPECT_TRUE(IsStreamedWav(ReadBytes(copy)));
        EXPECT_EQ(WavData(ReadBytes(copy)), WavData(f.reference));
    }
    // Standard output that is a file is written in place, as a named OUT.
    const std::string file = f.dir / "redirected.wav";
    ASSERT_EQ(Shell(Program() + " filter -q '" + in + "' - > '" + file + "'"), 0);
    EXPECT_EQ(ReadBytes(file), f.reference);
    // Every other output file goes through the same writer.
    ASSERT_EQ(Shell(Program() + " design -q --csv /dev/stdout | cat > '" + f.dir / "r.csv" + "'"),
              0);
    EXPECT_EQ(ReadBytes(f.dir / "r.csv").rfind("frequency_hz,magnitude", 0), 0u);
}

TEST(OutputSafety, SigkillLeavesNoTemporaryFile) {
    Fixture f;
    // A long kernel on a minute of sound, on one thread: seconds of work even
    // on a machine of many cores, killed at once.
    Sox("-n -r 44100 -c 1 -b 16 " + f.dir / "long.wav" + " synth 60 whitenoise vol 0.5");
    const std::vector<std::string> before = f.dir.Entries();
    // A new OUT, and one that exists and must keep its bytes.
    for (const char* out : {"made-by-the-run.wav", "new.wav"}) {
        const int status = RunUntilSignalled({"filter", "-q", f.dir / "long.wav", f.dir / out,
                                              "--window", "kaiser", "--df", "20", "--threads", "1"},
                                             SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run finished before the kill";
        EXPECT_EQ(f.dir.Entries(), before);
        EXPECT_EQ(ReadBytes(f.dir / "new.wav"), f.reference);
    }
}

}  // namespace
}  // namespace quenzel::cli
