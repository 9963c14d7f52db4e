// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "cli_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "design/filter_design.h"

extern char** environ;

namespace quenzel::cli::testing {

// Output goes to files in a scratch directory and not to pipes, so the program cannot block on a
// full pipe while this waits for it to end. The files are read before `capture` goes out of scope
// and removes them.
RunResult RunQuenzel(const std::vector<std::string>& args, const std::string& directory) {
    ScratchDirectory capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";
    std::vector<std::string> argv = {QUENZEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn.
    // The null pointer ends the list.
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // A program that reads standard input gets end of file at once and does not wait on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string cwd = std::filesystem::current_path();
    // The child inherits the working directory, so the test process itself moves there and back.
    // That affects its other threads too, and a relative program path would be looked up from
    // `directory`.
    if (!directory.empty()) std::filesystem::current_path(directory);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    // Going back comes before the check of `spawned`, so a failed start does not leave later tests
    // in the wrong directory.
    if (!directory.empty()) std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is folded into the exit code as a shell does it: SIGKILL, number 9, gives
    // 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBytes(outPath),
            ReadBytes(errPath)};
}

int RunUntilSignalled(const std::vector<std::string>& args, int signal, int milliseconds) {
    std::vector<std::string> argv = {QUENZEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    // The time runs from the spawn, not from the moment the program is ready. If the program ends
    // earlier, it stays a zombie until waitpid, so its pid cannot have passed to another process
    // when kill is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // This is the raw status, unlike RunQuenzel's exit code: take it apart with WIFSIGNALED,
    // WTERMSIG and the like.
    return status;
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // -1 is not a wait status, so it must be caught before the macros below. A command that the
    // shell cannot find is no such failure: it returns 127.
    if (status == -1) throw std::runtime_error("cannot run /bin/sh");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The text goes through the shell as it stands, so a path in it with spaces needs its own quotes.
void Sox(const std::string& args) {
    if (Shell("sox " + args) != 0) throw std::runtime_error("sox failed: sox " + args);
}

std::string Program() {
    return std::string("'") + QUENZEL_CLI_PATH + "'";
}

ScratchDirectory::ScratchDirectory() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the real path.
    std::string pattern = std::filesystem::temp_directory_path() / "quenzel-cli-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // The overload with an error code does not report failures by throwing, which in a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::Entries() const {
    return DirectoryEntries(path_);
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename());
    // The iterator's order is unspecified; sorting lets two listings be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // `samples` is interleaved, and a last frame that is not complete is left out by the division.
    const auto frames =
        static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    // Integer codes go in left-aligned, so libsndfile stores them as they are.
    const int sub = format & SF_FORMAT_SUBMASK;
    // Zero sends the samples down the float path, and so does a format other than 16-bit or 24-bit
    // PCM.
    const int bits = sub == SF_FORMAT_PCM_16 ? 16 : sub == SF_FORMAT_PCM_24 ? 24 : 0;
    sf_count_t written = 0;
    if (bits == 0) {
        written = sf_writef_float(f, samples.data(), frames);
    } else {
        std::vector<int32_t> codes(samples.size());
        // Scaling by 2^31 puts the code in the top bits: 0.5 becomes 1073741824, whose upper 16
        // bits are 16384. Samples must be below 1.0, since 2^31 itself does not fit int32_t.
        for (std::size_t i = 0; i < samples.size(); ++i)
            codes[i] = static_cast<int32_t>(std::ldexp(static_cast<double>(samples[i]), 31));
        written = sf_writef_int(f, codes.data(), frames);
    }
    // Closing comes before the check, so the handle is released when the short write throws.
    sf_close(f);
    if (written != frames) throw std::runtime_error("short write to " + path);
}

Sound ReadSound(const std::string& path) {
    Sound s;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &s.info);
    if (f == nullptr) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    // libsndfile counts in frames, the vector in single samples, hence the product with the
    // channels.
    s.samples.resize(static_cast<std::size_t>(s.info.frames * s.info.channels));
    sf_readf_float(f, s.samples.data(), s.info.frames);
    sf_close(f);
    return s;
}

std::vector<int32_t> ReadCodes(const std::string& path, int bits) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) throw std::runtime_error("cannot read " + path);
    std::vector<int32_t> codes(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_int(f, codes.data(), info.frames);
    sf_close(f);
    // libsndfile returns integers left-aligned in 32 bits, and the shift brings them down with
    // their sign: a 16-bit -3 arrives as -196608 and becomes -3 again. `bits` must be the file's
    // own width.
    for (int32_t& c : codes) c >>= (32 - bits);
    return codes;
}

// A file that cannot be opened gives an empty string, just as an empty file does; use Exists to
// tell them apart.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// The bytes are taken in the host's order, which matches the file's on a little-endian machine.
// The caller makes sure that four bytes follow `at`.
uint32_t Le32At(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Where the data chunk's header starts, or npos.
std::size_t DataChunkAt(const std::string& bytes) {
    // The form type at byte 8 is what counts; the first four bytes are not looked at, so an RF64
    // file passes too.
    if (bytes.size() < 12 || bytes.compare(8, 4, "WAVE") != 0) return std::string::npos;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        if (bytes.compare(at, 4, "data") == 0) return at;
        const uint32_t size = Le32At(bytes, at + 4);
        at += 8 + size + (size & 1);
    }
    return std::string::npos;
}

}  // namespace

std::string WavData(const std::string& bytes) {
    const std::size_t at = DataChunkAt(bytes);
    if (at == std::string::npos) return "";
    const uint32_t size = Le32At(bytes, at + 4);
    // substr stops at the end of the string, so a cut file whose header promises more gives the
    // bytes it has.
    return bytes.substr(at + 8, IsStreamedWav(bytes) ? std::string::npos : size);
}

bool IsStreamedWav(const std::string& bytes) {
    const std::size_t at = DataChunkAt(bytes);
    return at != std::string::npos && Le32At(bytes, at + 4) == 0x7FFFF000u;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::vector<float> Noise(std::size_t count, float amplitude, int bits, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> x(count);
    for (float& v : x) {
        v = uniform(random);
        // Rounds to a multiple of 2^-(bits-1), which WriteSound needs for PCM. With 16 bits, 0.3
        // scales to 9830.4, rounds to 9830 and comes back as 9830/32768.
        if (bits > 0) v = std::ldexp(std::nearbyint(std::ldexp(v, bits - 1)), 1 - bits);
    }
    return x;
}

namespace {

// Through the four entry points; the length crosses as a 32-bit byte count.
void FilterThroughLibrary(float* samples, std::size_t count, int channels) {
    const std::size_t frame = static_cast<std::size_t>(std::max(channels, 1));
    // The largest whole number of frames whose byte count fits 32 bits. UINT32_MAX / 4 is
    // 1073741823 samples, which for stereo goes down to 1073741822, so no frame is split between
    // two calls.
    const std::size_t largest = (UINT32_MAX / sizeof(float)) / frame * frame;
    while (count > 0) {
        const std::size_t piece = std::min(count, largest);
        fnApplyFilterCallback(samples, static_cast<uint32_t>(piece * sizeof(float)));
        samples += piece;
        count -= piece;
    }
}

}  // namespace

std::vector<float> LibraryOnePass(const FilterParameters& p, std::vector<float> samples) {
    // The parameters go in first because the callback takes none. `samples` is this function's own
    // copy, so filtering in place leaves the caller's vector alone.
    fnFiltersSetParameters(&p);
    FilterThroughLibrary(samples.data(), samples.size(), p.Channels);
    return samples;
}

std::vector<float> HostKernel(const FilterParameters& p) {
    const FilterDesign design = DesignFilter(p);
    if (!design.accepted()) throw std::runtime_error(std::string("rejected: ") + design.rejection);
    const auto C = static_cast<std::size_t>(p.Channels);
    // One frame for each tap, with the impulse in the first channel. That channel's output at
    // frame k, `response[k * C]`, is then tap k.
    std::vector<float> impulse(design.kernel.size() * C, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> response = LibraryOnePass(p, impulse);
    for (std::size_t k = 0; k < design.kernel.size(); ++k) {
        // Every output sum starts at +0.0, so a tap of -0.0 comes out as +0.0.
        const float tap = design.kernel[k] == 0.0f ? 0.0f : design.kernel[k];
        // The comparison is bit for bit, with no tolerance, which is why the sign of a zero had to
        // be settled first.
        if (std::memcmp(&response[k * C], &tap, sizeof tap) != 0)
            throw std::runtime_error("libquenzel.so and the engine differ at tap " +
                                     std::to_string(k));
    }
    return design.kernel;
}

FilterParameters DefaultsFor(int rate, int channels) {
    FilterParameters p{};
    p.Channels = channels;
    p.FilterType = Lowpass;
    p.WindowType = Rectangular;
    p.Fs = static_cast<float>(rate);
    p.Fc1 = 3000.0f;
    p.Fc2 = 0.0f;
    p.Gain = 1.0f;
    p.dF = 2000.0f;
    return p;
}

// At 0 Hz this is the absolute sum of the taps, so a lowpass of unity gain gives about 1.
double Magnitude(const std::vector<float>& h, double fs, double hz) {
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < h.size(); ++i)
        sum += static_cast<double>(h[i]) *
               std::exp(std::complex<double>(
                   0.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / fs));
    return std::abs(sum);
}

std::string RunPython(const ScratchDirectory& dir, const std::string& program) {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the shell starts Python.
    std::ofstream(dir / "check.py") << program;
    // The / of ScratchDirectory binds tighter than +, so each path is built before it is joined to
    // the text. Standard error follows standard output into the file, so a traceback ends up in
    // the result.
    const int status = Shell("/usr/bin/python3 '" + dir / "check.py" + "' '" + dir.path() +
                             "' > '" + dir / "py.out" + "' 2>&1");
    return status == 0 ? ReadBytes(dir / "py.out")
                       : "exit " + std::to_string(status) + ": " + ReadBytes(dir / "py.out");
}

}  // namespace quenzel::cli::testing
