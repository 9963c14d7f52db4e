// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Float WAV, WAVE_FORMAT_EXTENSIBLE and RF64 files with the fmt chunk's
// cbSize written as the header goes out: sizes that add up, samples where
// libsndfile and sox find them, and sox reading them without a warning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

uint64_t Le(const std::string& bytes, std::size_t at, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

// The fmt chunk's size, and the offset of the chunk named `id`.
struct Layout {
    uint64_t fmtSize = 0;
    uint64_t cbSize = 0;
    std::size_t dataAt = 0;
};

Layout LayoutOf(const std::string& bytes) {
    Layout l;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint64_t size = Le(bytes, at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0) {
            l.fmtSize = size;
            l.cbSize = Le(bytes, at + 8 + 16, 2);
        }
        if (bytes.compare(at, 4, "data") == 0) {
            l.dataAt = at;
            break;
        }
        at += 8 + size + (size & 1);
    }
    return l;
}

TEST(FloatWavHeader, IsWrittenWithItsCbSizeAndEverySizeAddsUp) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 2 -b 16 " + dir / "stereo.wav" + " synth 0.5 pinknoise vol 0.5");
    Sox("-n -r 44100 -c 6 -b 16 " + dir / "six.wav" + " synth 0.5 pinknoise vol 0.5");
    struct Case {
        std::string in;
        std::string format;
        std::string magic;
        uint64_t fmtSize;
        uint64_t cbSize;
        const char* limit;  // QUENZEL_WAV_LIMIT_BYTES: small, for RF64
    };
    const Case cases[] = {
        {"stereo.wav", "float", "RIFF", 18, 0, nullptr},
        {"stereo.wav", "double", "RIFF", 18, 0, nullptr},
        {"six.wav", "float", "RIFF", 42, 22, nullptr},
        {"six.wav", "float", "RF64", 42, 22, "100000"},
        {"stereo.wav", "float", "RF64", 42, 22, "100000"},  // RF64 is always extensible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " " + c.format + " " + c.magic);
        const std::string out = dir / "out.wav";
        const std::string env =
            c.limit != nullptr ? std::string("QUENZEL_WAV_LIMIT_BYTES=") + c.limit + " " : "";
        ASSERT_EQ(Shell(env + Program() + " filter -q --format " + c.format + " '" + dir / c.in +
                        "' '" + out + "'"),
                  0);
        const std::string bytes = ReadBytes(out);
        ASSERT_EQ(bytes.compare(0, 4, c.magic), 0);
        const Layout l = LayoutOf(bytes);
        EXPECT_EQ(l.fmtSize, c.fmtSize);
        EXPECT_EQ(l.cbSize, c.cbSize);
        ASSERT_GT(l.dataAt, 0u);
        const Sound in = ReadSound(dir / c.in);
        const uint64_t dataBytes = in.samples.size() * (c.format == "double" ? 8 : 4);
        if (c.magic == "RIFF") {
            EXPECT_EQ(Le(bytes, 4, 4), bytes.size() - 8);
            EXPECT_EQ(Le(bytes, l.dataAt + 4, 4), dataBytes);
        } else {
            // RF64 keeps its sizes in ds64: RIFF, data, frames.
            ASSERT_EQ(bytes.compare(12, 4, "ds64"), 0);
            EXPECT_EQ(Le(bytes, 20, 8), bytes.size() - 8);
            EXPECT_EQ(Le(bytes, 28, 8), dataBytes);
        }
        EXPECT_EQ(bytes.size(), l.dataAt + 8 + dataBytes);
        // The samples where readers look for them: libsndfile, and sox
        // (which warns about a float fmt chunk without cbSize).
        const Sound read = ReadSound(out);
        EXPECT_EQ(read.samples.size(), in.samples.size());
        EXPECT_EQ(Shell("sox '" + out + "' -n 2> '" + dir / "sox.err" + "'"), 0);
        EXPECT_EQ(ReadBytes(dir / "sox.err"), "");
    }
}

// libsndfile stamps a float WAV's PEAK chunk with the time of writing: two
// runs a second apart must still give the same bytes.
TEST(FloatWavHeader, IsTheSameForTheSameSoundWrittenAtAnotherTime) {
    ScratchDirectory dir;
    Sox("-n -r 48000 -c 2 -b 16 " + dir / "in.wav" + " synth 0.2 whitenoise vol 0.5");
    const auto run = [&](const std::string& out) {
        const RunResult r = RunQuenzel(
            {"filter", "-q", dir / "in.wav", dir / out, "--format", "float", "--dither", "none"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadBytes(dir / out);
    };
    const std::string first = run("first.wav");
    ASSERT_NE(first.find("PEAK"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(run("second.wav") == first);
}

}  // namespace
}  // namespace quenzel::cli
