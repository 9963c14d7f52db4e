// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Running the built quenzel program, and sound files for it, in the tests.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quenzel.h"

namespace quenzel::cli::testing {

struct RunResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the program with `args`, in `directory` when given.
RunResult RunQuenzel(const std::vector<std::string>& args, const std::string& directory = "");

// Starts the program with `args`, on the test's own standard streams, sends
// it `signal` once it has run for `milliseconds` and waits: its wait status.
int RunUntilSignalled(const std::vector<std::string>& args, int signal, int milliseconds = 300);

// Runs `command` with /bin/sh; the exit status, or 128 + a signal's number.
int Shell(const std::string& command);

// A fixture made by sox from `args` (everything after "sox"); fails the
// test when sox does.
void Sox(const std::string& args);

// The quoted path of the built program, for shell command lines.
std::string Program();

// The names in a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::string& path);

// A fresh empty directory, removed with everything in it on destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names in the directory, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

// Runs a Python program (Debian's /usr/bin/python3, with numpy and scipy)
// with the directory as its argument: what it printed ("ok" when it found
// nothing wrong), or its exit status and output.
std::string RunPython(const ScratchDirectory& dir, const std::string& program);

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
    int64_t frames() const { return info.frames; }
};

// Writes floats exactly (float formats) or as given integers (PCM formats:
// the samples must already be multiples of 2^-(bits-1)).
void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<float>& samples);
Sound ReadSound(const std::string& path);
// Integer formats: every sample as its integer code.
std::vector<int32_t> ReadCodes(const std::string& path, int bits);

std::string ReadBytes(const std::string& path);

// A WAV file's data chunk: its bytes up to the size it gives, or to the end
// for a streamed file whose header leaves the size open. Empty when there
// is none.
std::string WavData(const std::string& bytes);
// Whether a WAV file's header is one streamed to a pipe (its data size is
// sox's "unknown", 0x7FFFF000).
bool IsStreamedWav(const std::string& bytes);
bool Exists(const std::string& path);

// Uniform noise in [-amplitude, amplitude), rounded to `bits` when nonzero.
std::vector<float> Noise(std::size_t count, float amplitude, int bits, uint32_t seed);

// What libquenzel.so makes of `samples` in one pass, from a fresh history.
std::vector<float> LibraryOnePass(const FilterParameters& p, std::vector<float> samples);

// The kernel libquenzel.so installs for an accepted `p`: the engine's taps,
// once libquenzel.so has been seen to turn an impulse into exactly those.
// Throws when the set is rejected or the two disagree.
std::vector<float> HostKernel(const FilterParameters& p);

// The library's load-time parameter set, with a stream's rate and channels.
FilterParameters DefaultsFor(int rate, int channels);

// |H(f)| of a kernel, summed directly in double.
double Magnitude(const std::vector<float>& h, double fs, double hz);

}  // namespace quenzel::cli::testing
