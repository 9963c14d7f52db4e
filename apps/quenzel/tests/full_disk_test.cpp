// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A full disk is an error, in every container libsndfile writes: exit 1
// with the system's reason, the OUT there was left as it was and nothing
// left behind; a read-only one is called so. The disk is a tmpfs of a few pages (mounting one needs
// root, which CI has); standard output on /dev/full needs nothing.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// A tmpfs of `size` mounted in a fresh directory, unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path, const char* size) : path_(path) {
        std::filesystem::create_directory(path_);
        const std::string options = std::string("size=") + size;
        if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            error_ = errno;
        }
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    std::string why() const { return std::strerror(error_); }

private:
    std::string path_;
    bool mounted_ = false;
    int error_ = 0;
};

// Every extension libsndfile names a major format by that this libsndfile
// can write, and the three that take a codec of their own.
std::vector<std::string> WritableExtensions() {
    std::set<std::string> names = {"ogg", "opus", "mp3"};
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if (info.extension == nullptr || info.format == SF_FORMAT_MPEG) continue;
        for (const int subtype :
             {SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8, SF_FORMAT_FLOAT, SF_FORMAT_VORBIS}) {
            SF_INFO probe{};
            probe.samplerate = 48000;
            probe.channels = 1;
            probe.format = info.format | subtype;
            if (sf_format_check(&probe)) {
                names.insert(info.extension);
                break;
            }
        }
    }
    return {names.begin(), names.end()};
}

TEST(FullDisk, IsAnErrorInEveryContainerAndOutStaysAsItWas) {
    ScratchDirectory dir;
    SmallDisk disk(dir / "disk", "16k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.why() << "): that needs root";
    // Ten seconds of noise: more than the disk holds in any codec.
    Sox("-n -r 48000 -c 1 -b 16 " + dir / "in.wav" + " synth 10 whitenoise vol 0.5");
    int tried = 0;
    for (const std::string& extension : WritableExtensions()) {
        SCOPED_TRACE(extension);
        // What this container makes of the input on a disk with room.
        const RunResult roomy =
            RunQuenzel({"filter", "-q", dir / "in.wav", dir / ("roomy." + extension)});
        if (roomy.exitCode != 0) {
            std::printf("  %s: cannot hold the input anyway: %s", extension.c_str(),
                        roomy.err.c_str());
            continue;
        }
        const std::string out = dir / ("disk/out." + extension);
        std::ofstream(out) << "kept";
        const RunResult full = RunQuenzel({"filter", "-q", dir / "in.wav", out});
        EXPECT_EQ(full.exitCode, 1) << full.err;
        EXPECT_NE(full.err.find("error: cannot write '" + out + "': No space left on device"),
                  std::string::npos)
            << full.err;
        EXPECT_EQ(ReadBytes(out), "kept");
        EXPECT_EQ(DirectoryEntries(dir / "disk"), std::vector<std::string>{"out." + extension});
        std::filesystem::remove(out);
        ++tried;
    }
    // wav, aiff, au, caf, flac, ogg, opus, mp3 and the rest.
    EXPECT_GE(tried, 20);
}

TEST(ReadOnlyDisk, IsNamedAsSuchAndForceIsNotOffered) {
    ScratchDirectory dir;
    SmallDisk disk(dir / "disk", "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.why() << "): that needs root";
    Sox("-n -r 8000 -c 1 -b 16 " + dir / "in.wav" + " synth 0.1 whitenoise");
    std::ofstream(dir / "disk/out.wav") << "kept";
    ASSERT_EQ(mount(nullptr, (dir / "disk").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const char* name : {"out.wav", "new.wav"}) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(name) + (force ? " --force" : ""));
            std::vector<std::string> args = {"filter", "-q", dir / "in.wav",
                                             dir / "disk" + "/" + name};
            if (force) args.push_back("--force");
            const RunResult r = RunQuenzel(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("error: cannot write '" + dir / "disk" + "/" + name +
                                 "': Read-only file system"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("--force"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(ReadBytes(dir / "disk/out.wav"), "kept");
}

TEST(FullDisk, OnStandardOutputIsAnErrorStreamedOrSpooled) {
    ScratchDirectory dir;
    Sox("-n -r 48000 -c 2 -b 16 " + dir / "in.wav" + " synth 1 whitenoise vol 0.5");
    // WAV and Ogg go out as they come, FLAC from a temporary file at the end,
    // a design's table through the same writer, its report and JSON by stdio.
    const std::vector<std::string> runs = {
        "filter -q '" + dir / "in.wav" + "' -",
        "filter -q '" + dir / "in.wav" + "' - --container ogg",
        "filter -q '" + dir / "in.wav" + "' - --container flac",
        "design -q --csv -",
        "design --json",
        "design",
    };
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        const std::string err = dir / "err";
        EXPECT_EQ(Shell(Program() + " " + run + " > /dev/full 2> '" + err + "'"), 1);
        EXPECT_NE(
            ReadBytes(err).find("error: cannot write 'standard output': No space left on device"),
            std::string::npos)
            << ReadBytes(err);
    }
}

}  // namespace
}  // namespace quenzel::cli
