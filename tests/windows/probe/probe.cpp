// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One program, built for Linux (against libquenzel.so) and for Windows
// (against Quenzel.dll through its import library), that drives the library
// through its four entry points over a table of parameter sets and writes
// what it sees: whether each set was accepted, the kernel an impulse
// reveals, and a filtered stream. Comparing the two reports shows what the
// platform changes, which must be nothing: the library computes its own
// sine and cosine, so validation, tap counts, every coefficient's bits and
// the convolution are the same everywhere.
//
//   quenzel_probe report            the report, on stdout
//   quenzel_probe compare A B       compares two reports (B is checked
//                                   against references computed here)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../host_support.h"
#include "quenzel.h"

namespace {

using host::Bits;
using host::FromBits;
using host::ReferenceFilter;
using host::Signal;

// Takes the type and window as plain integers, so the table can hold values outside the
// enumerations, such as 4, 5 or -1. The braces fill the structure by position, so the argument
// order must follow the field order.
FilterParameters Params(std::int32_t channels, std::int32_t type, std::int32_t window, float fs,
                        float fc1, float fc2, float gain, float dF) {
    return FilterParameters{channels, type, window, fs, fc1, fc2, gain, dF};
}

// Observe installs this set before each case, so no case starts from the state the previous one
// left behind.
const FilterParameters Defaults =
    Params(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f);

// A case's position in this table is part of the report format: it numbers the case, and
// SignalSeed derives the input stream from it. Inserting or moving an entry therefore changes the
// streams of the cases after it, and both reports must be written again.
std::vector<FilterParameters> Cases() {
    std::vector<FilterParameters> cases;
    // Every response type with every window, at two settings each.
    for (std::int32_t type = Lowpass; type <= Bandstop; ++type)
        for (std::int32_t window = Hamming; window <= Kaiser; ++window) {
            cases.push_back(Params(1, type, window, 44100.0f, 2000.0f, 6000.0f, 1.0f, 1000.0f));
            // Two channels, cutoffs and a gain that float cannot hold exactly, so rounding in the
            // design shows up in the coefficient bits.
            cases.push_back(Params(2, type, window, 48000.0f, 333.3f, 12345.6f, 0.7f, 2100.0f));
        }
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Limits of the validation and of the tap count. Whether a set is accepted is not written
    // here: Compare only demands that both reports agree on it.
    const FilterParameters edges[] = {
        Defaults,
        Params(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 20.0f),  // dF = 20: 22051 taps
        Params(3, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 20.0f),  // beyond the history
        Params(1, Lowpass, Hamming, 44100.0f, 22050.0f, 0.0f, 1.0f, 1000.0f),     // Fc1 = Fs / 2
        Params(1, Highpass, Blackman, 44100.0f, 22050.5f, 0.0f, 1.0f, 1000.0f),   // Fc1 > Fs / 2
        Params(1, Lowpass, Hann, 44100.0f, 1000.0f, 0.0f, 1.0f, 19.99f),          // dF < 20
        Params(1, Lowpass, Hann, 44100.0f, 1000.0f, 0.0f, 1.0f, 22050.0f),        // dF = Fs / 2
        Params(1, Bandstop, Hamming, 44100.0f, 5000.0f, 5000.0f, 2.0f, 1000.0f),  // a pure gain
        Params(1, Bandpass, Hamming, 44100.0f, 5000.0f, 5000.0f, 2.0f, 1000.0f),  // no passband
        Params(1, Bandpass, Hamming, 44100.0f, 5000.0f, 4000.0f, 1.0f, 1000.0f),  // Fc1 > Fc2
        Params(1, 4, Hamming, 44100.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, 4, Hamming, 44100.0f, 1000.0f, 2000.0f, 1.0f, 1000.0f),
        Params(1, -1, Hamming, 44100.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, -1, 44100.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, 5, 44100.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(0, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(0, Lowpass, Hamming, 44100.0f, 0.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 0.0f, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, 0.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, -0.0f, 1000.0f),
        Params(1, Lowpass, Hamming, nan, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, nan, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, nan, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, 1.0f, nan),
        Params(1, Lowpass, Hamming, inf, 1000.0f, 0.0f, 1.0f, 1000.0f),
        Params(1, Lowpass, Hamming, 44100.0f, 1000.0f, 0.0f, inf, 1000.0f),
        // Tap-count estimates next to a rounding boundary.
        Params(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 1960.0f),
        Params(1, Lowpass, Hamming, 48000.0f, 3000.0f, 0.0f, 1.0f, 1600.0f),
        Params(1, Highpass, Hann, 8000.0f, 1000.0f, 0.0f, 3.0f, 31.0f),
        Params(4, Bandpass, Kaiser, 96000.0f, 100.0f, 40000.0f, 1.0f, 777.0f),
    };
    cases.insert(cases.end(), std::begin(edges), std::end(edges));
    return cases;
}

// More frames than any kernel the set can have (the largest window factor
// is 10), so the impulse response shows every tap.
std::size_t ImpulseFrames(const FilterParameters& p) {
    // With Fs = 44100 and dF = 1000 the estimate is 441 and the block gets 444 frames; with dF =
    // 20 it is 22050, and 22053 frames hold the 22051 taps.
    const float estimate = 10.0f * p.Fs / p.dF;
    // The test is negated so that NaN, which fails both comparisons, lands here together with
    // infinite, negative and huge estimates. That keeps the conversion to size_t below defined and
    // the block small; 64 frames are enough to see whether the impulse comes back untouched.
    if (!(estimate >= 0.0f && estimate < 70000.0f)) return 64;
    return static_cast<std::size_t>(estimate) + 3;
}

// A set with zero or negative channels still needs a block to send through the library. Counting
// it as one channel keeps the block non-empty, which the write to block[0] relies on.
std::size_t Channels(const FilterParameters& p) {
    return p.Channels >= 1 ? static_cast<std::size_t>(p.Channels) : 1;
}

// The stream each accepted case filters, cut into blocks of these sizes.
const std::size_t StreamBlocks[] = {1, 250, 3, 700};

// What is known of one case, filled either by Observe or from a file by ReadReport. For a rejected
// set only p and accepted mean anything; the rest stays zero or empty. For an accepted one
// kernel.size() equals end - first.
struct Observation {
    FilterParameters p{};
    bool accepted = false;
    std::size_t first = 0;  // first and one past the last non-zero tap
    std::size_t end = 0;
    std::vector<float> kernel;  // taps first … end-1
    std::vector<float> output;  // the filtered stream
};

// Puts back the leading zeros that trimming removed, because they are the delay: with first = 2
// and end = 5 the result is two zeros and then the three taps. The trailing zeros may stay away:
// with finite samples they would only add a zero to the accumulator, which changes none of its
// bits.
std::vector<float> FullKernel(const Observation& o) {
    std::vector<float> h(o.end, 0.0f);
    for (std::size_t k = o.first; k < o.end; ++k) h[k] = o.kernel[k - o.first];
    return h;
}

// The input stream is not stored in the report. Report and Compare both regenerate it from the
// case number, so this formula must be the same for the program that writes a report and the one
// that reads it.
std::uint32_t SignalSeed(std::size_t index) {
    return 1000u + static_cast<std::uint32_t>(index);
}

// Counts samples, not frames: the blocks add up to 954 frames, so a stereo case has 1908 samples.
std::size_t StreamLength(const FilterParameters& p) {
    std::size_t n = 0;
    for (const std::size_t b : StreamBlocks) n += b * Channels(p);
    return n;
}

// Sends a unit impulse through the library to learn whether the set took effect and which taps it
// uses, then filters a test stream with the same set. The library keeps one current filter and its
// history between calls, so the order of the set and apply calls matters.
Observation Observe(const FilterParameters& p, std::size_t index) {
    Observation o;
    o.p = p;
    fnFiltersSetParameters(&Defaults);  // leaves bypass whatever came before
    fnFiltersSetParameters(&p);
    const std::size_t C = Channels(p);
    const std::size_t frames = ImpulseFrames(p);
    // Samples are interleaved by channel, so element 0 is frame 0 of channel 0 and the other
    // channels stay silent.
    std::vector<float> block(frames * C, 0.0f);
    block[0] = 1.0f;
    const std::vector<float> impulse = block;
    // The library filters in place, hence the copy taken above, and it takes the length in bytes,
    // not in samples.
    fnApplyFilterCallback(block.data(), static_cast<std::uint32_t>(block.size() * sizeof(float)));
    // In bypass the block comes back untouched; no accepted kernel gives
    // back the impulse itself (even a pure gain is delayed by its centre).
    o.accepted = std::memcmp(block.data(), impulse.data(), block.size() * sizeof(float)) != 0;
    if (!o.accepted) return o;
    std::vector<float> h(frames);
    // Output frame k of channel 0 is tap k, because the impulse sits in frame 0. With three
    // channels the taps are read at samples 0, 3, 6 and so on.
    for (std::size_t k = 0; k < frames; ++k) h[k] = block[k * C];
    while (o.first < frames && h[o.first] == 0.0f) ++o.first;
    // Trimmed from the back, but not past first. If every tap is zero, as a filter without a
    // passband may give, first and end both equal frames and the kernel is empty, yet the set
    // still counts as accepted because the impulse vanished.
    o.end = frames;
    while (o.end > o.first && h[o.end - 1] == 0.0f) --o.end;
    o.kernel.assign(h.begin() + static_cast<std::ptrdiff_t>(o.first),
                    h.begin() + static_cast<std::ptrdiff_t>(o.end));

    fnFiltersSetParameters(&p);  // a fresh history for the stream
    // The input is written into the output vector and then overwritten block by block.
    o.output = Signal(StreamLength(p), SignalSeed(index));
    std::size_t at = 0;
    // The uneven sizes make the library carry its history over block borders, even after a single
    // frame. For stereo the blocks start at samples 0, 2, 502 and 508.
    for (const std::size_t b : StreamBlocks) {
        fnApplyFilterCallback(o.output.data() + at,
                              static_cast<std::uint32_t>(b * C * sizeof(float)));
        at += b * C;
    }
    return o;
}

// Writes the count after the tag, then the raw bits in hexadecimal, eight to a line, so that
// signed zeros and NaN payloads survive where decimal text could lose them. An empty vector gives
// just the tag and 0. Reader skips any white space, so the line breaks are only for people.
void WriteFloats(const char* tag, const std::vector<float>& v) {
    std::printf("%s %u", tag, static_cast<unsigned>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        std::printf(i % 8 == 0 ? "\n%08x" : " %08x", Bits(v[i]));
    std::printf("\n");
}

// A stream that differs from the reference loop is reported on stderr and makes the exit code 1,
// but the report on stdout is still written to its end and stays readable by ReadReport.
int Report() {
    const std::vector<FilterParameters> cases = Cases();
    std::printf("cases %u\n", static_cast<unsigned>(cases.size()));
    int failures = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Observation o = Observe(cases[i], i);
        const FilterParameters& p = o.p;
        // Integers are decimal and floats are bit patterns, so a gain of 1 appears as 3f800000.
        // ReadReport reads the fields in exactly this order.
        std::printf("case %u %d %d %d %08x %08x %08x %08x %08x\n", static_cast<unsigned>(i),
                    p.Channels, p.FilterType, p.WindowType, Bits(p.Fs), Bits(p.Fc1), Bits(p.Fc2),
                    Bits(p.Gain), Bits(p.dF));
        std::printf("accepted %d\n", o.accepted ? 1 : 0);
        // A rejected case ends here in the report too; ReadReport skips the same parts when
        // accepted is 0.
        if (!o.accepted) continue;
        std::printf("support %u %u\n", static_cast<unsigned>(o.first),
                    static_cast<unsigned>(o.end));
        WriteFloats("kernel", o.kernel);
        WriteFloats("output", o.output);
        // Here and now: the library's stream equals the plain loop run with
        // the kernel it revealed.
        const std::vector<float> expected =
            ReferenceFilter(FullKernel(o), Channels(p), Signal(StreamLength(p), SignalSeed(i)));
        // Both vectors have StreamLength samples, so one size serves for both. Comparing bytes
        // tells +0 from -0 and lets equal NaN patterns match, which == on floats would not.
        if (std::memcmp(expected.data(), o.output.data(), expected.size() * sizeof(float)) != 0) {
            std::fprintf(stderr, "case %u: the stream differs from the reference loop\n",
                         static_cast<unsigned>(i));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

// ---- reading reports back ---------------------------------------------------

struct Reader {
    // Reads the report word by word. Once a read fails, ok stays false and later reads return
    // empty or zero values, so the caller can check once at the end instead of after each field.
    std::ifstream in;
    bool ok = true;
    explicit Reader(const char* path) : in(path) { ok = static_cast<bool>(in); }
    std::string Word() {
        std::string w;
        if (!(in >> w)) ok = false;
        return w;
    }
    void Expect(const char* word) {
        if (Word() != word) ok = false;
    }
    long Int() {
        long v = 0;
        if (!(in >> v)) ok = false;
        return v;
    }
    // The number base is a lasting setting of the stream. Without going back to decimal, a
    // following count written as 10 would be read by Int as 16.
    std::uint32_t Hex() {
        std::uint32_t v = 0;
        if (!(in >> std::hex >> v)) ok = false;
        in >> std::dec;
        return v;
    }
    std::vector<float> Floats(const char* tag) {
        Expect(tag);
        std::vector<float> v(static_cast<std::size_t>(Int()));
        for (float& f : v) f = FromBits(Hex());
        return v;
    }
};

// Mirrors Report field by field. The loop stops after the first case that fails to parse; that
// incomplete case is still appended, so out may be used only when the result is true.
bool ReadReport(const char* path, std::vector<Observation>& out) {
    Reader r(path);
    r.Expect("cases");
    const long n = r.Int();
    for (long i = 0; r.ok && i < n; ++i) {
        Observation o;
        r.Expect("case");
        // The number must match the position, since the position later selects the seed of the
        // stream.
        if (r.Int() != i) r.ok = false;
        o.p.Channels = static_cast<std::int32_t>(r.Int());
        o.p.FilterType = static_cast<std::int32_t>(r.Int());
        o.p.WindowType = static_cast<std::int32_t>(r.Int());
        o.p.Fs = FromBits(r.Hex());
        o.p.Fc1 = FromBits(r.Hex());
        o.p.Fc2 = FromBits(r.Hex());
        o.p.Gain = FromBits(r.Hex());
        o.p.dF = FromBits(r.Hex());
        r.Expect("accepted");
        o.accepted = r.Int() != 0;
        if (o.accepted) {
            r.Expect("support");
            o.first = static_cast<std::size_t>(r.Int());
            o.end = static_cast<std::size_t>(r.Int());
            o.kernel = r.Floats("kernel");
            o.output = r.Floats("output");
            // FullKernel and Compare index the kernel through first and end, so a length that
            // disagrees with them must not get through.
            if (o.kernel.size() != o.end - o.first) r.ok = false;
        }
        out.push_back(std::move(o));
    }
    if (!r.ok) std::fprintf(stderr, "%s: not a complete probe report\n", path);
    return r.ok;
}

// Distance in units in the last place between two finite floats.
std::int64_t UlpDistance(float a, float b) {
    // Float bits are a sign and a magnitude. Negating the magnitude of negative values puts all
    // floats in order on one integer line, with both zeros at 0. So 0x3F800000 and 0x3F800001 are
    // 1 apart, and the smallest subnormals of either sign are 2 apart. The 64-bit type leaves room
    // for the difference.
    auto key = [](float f) {
        const std::int64_t u = Bits(f);
        return u & 0x80000000 ? -(u & 0x7FFFFFFF) : u;
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// Returns 0 when everything matches, 1 for any difference and 2 when a report cannot be read. A
// mismatch in one case does not stop the run, so the output lists all the cases that differ.
int Compare(const char* basePath, const char* otherPath) {
    std::vector<Observation> base, other;
    if (!ReadReport(basePath, base) || !ReadReport(otherPath, other)) return 2;
    int failures = 0;
    auto fail = [&](std::size_t i, const char* what) {
        std::printf("case %u: %s\n", static_cast<unsigned>(i), what);
        ++failures;
    };
    // Equal counts alone would not do: the reports must also be as long as the table in this
    // program.
    if (base.size() != other.size() || base.size() != Cases().size()) {
        std::printf("the reports have %u and %u cases\n", static_cast<unsigned>(base.size()),
                    static_cast<unsigned>(other.size()));
        return 1;
    }
    std::size_t accepted = 0, identicalKernels = 0, differingTaps = 0, totalTaps = 0;
    std::int64_t maxUlp = 0;
    double maxRelative = 0.0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const Observation& a = base[i];
        const Observation& b = other[i];
        // Compared as bytes because some sets hold NaN, which is never equal to itself, and
        // because a gain of -0 must not pass for +0.
        if (std::memcmp(&a.p, &b.p, sizeof a.p) != 0) {
            fail(i, "different parameter sets");
            continue;
        }
        if (a.accepted != b.accepted) {
            fail(i, a.accepted ? "accepted by the first, rejected by the second"
                               : "rejected by the first, accepted by the second");
            continue;
        }
        if (!a.accepted) continue;
        ++accepted;
        // Kernels with different supports do not line up tap by tap, and the loop below indexes
        // both with one k, so the case ends here.
        if (a.first != b.first || a.end != b.end) {
            std::printf("case %u: taps %u..%u against %u..%u\n", static_cast<unsigned>(i),
                        static_cast<unsigned>(a.first), static_cast<unsigned>(a.end),
                        static_cast<unsigned>(b.first), static_cast<unsigned>(b.end));
            ++failures;
            continue;
        }
        // Differences are measured against the largest tap rather than the tap itself, as a tiny
        // change in a tap close to zero would otherwise look enormous. With a largest tap of 0.5,
        // a difference of 0.001 counts as 0.002. fmax passes over NaN taps.
        float largest = 0.0f;
        for (const float v : a.kernel) largest = std::fmax(largest, std::fabs(v));
        bool identical = true;
        for (std::size_t k = 0; k < a.kernel.size(); ++k) {
            ++totalTaps;
            if (Bits(a.kernel[k]) == Bits(b.kernel[k])) continue;
            ++differingTaps;
            const double relative =
                std::fabs(static_cast<double>(a.kernel[k]) - static_cast<double>(b.kernel[k])) /
                static_cast<double>(largest);
            if (relative > maxRelative) maxRelative = relative;
            const std::int64_t ulp = UlpDistance(a.kernel[k], b.kernel[k]);
            if (ulp > maxUlp) maxUlp = ulp;
            // Only the first differing tap of a kernel is printed and counted as a failure; the
            // others go into the totals. Even one ulp is a failure: the distances describe a
            // mismatch and do not excuse it.
            if (identical) {
                std::printf("case %u: tap %u is %a against %a\n", static_cast<unsigned>(i),
                            static_cast<unsigned>(a.first + k), static_cast<double>(a.kernel[k]),
                            static_cast<double>(b.kernel[k]));
                ++failures;
            }
            identical = false;
        }
        if (identical) ++identicalKernels;

        // The convolution itself: the second platform's stream, recomputed
        // here from its own kernel, must come out bit for bit.
        const std::vector<float> expected =
            ReferenceFilter(FullKernel(b), Channels(b.p), Signal(StreamLength(b.p), SignalSeed(i)));
        if (b.output.size() != expected.size() ||
            std::memcmp(b.output.data(), expected.data(), expected.size() * sizeof(float)) != 0)
            fail(i,
                 "the second report's stream differs from the reference loop run here with its "
                 "kernel");
        // Compares the two recorded streams directly, which makes sense only if the taps agree in
        // every bit. The sizes are tested first because memcmp uses the first stream's length for
        // both.
        if (identical &&
            (a.output.size() != b.output.size() ||
             std::memcmp(a.output.data(), b.output.data(), a.output.size() * sizeof(float)) != 0))
            fail(i, "same kernel, different streams");
    }
    std::printf("%u cases: %u accepted, %u rejected, the same by both\n",
                static_cast<unsigned>(base.size()), static_cast<unsigned>(accepted),
                static_cast<unsigned>(base.size() - accepted));
    std::printf(
        "kernels: %u of %u bit-identical; %u of %u taps differ, by at most %lld ulp "
        "(%.3g of the largest tap)\n",
        static_cast<unsigned>(identicalKernels), static_cast<unsigned>(accepted),
        static_cast<unsigned>(differingTaps), static_cast<unsigned>(totalTaps),
        static_cast<long long>(maxUlp), maxRelative);
    std::printf("%s\n", failures == 0 ? "tap counts, validation, coefficients and convolution match"
                                      : "MISMATCH");
    return failures == 0 ? 0 : 1;
}

}  // namespace

// The argument count is tested before any argument is read. Wrong usage returns 2, the same code
// Compare gives for an unreadable report, which leaves 1 for real differences.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "report") == 0) return Report();
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return Compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s report | compare REPORT_A REPORT_B\n", argv[0]);
    return 2;
}
