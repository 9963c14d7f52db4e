// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine's filters: independent instances with the host library's
// designs and bits, every kernel path, in place and not, and every argument
// the C interface can be handed.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;
using testing::SameBits;

// Frees through the C interface, so a filter is released on every way out of a test, including the
// early return of a failed ASSERT.
struct FilterDeleter {
    void operator()(QuenzelFilter* f) const { quenzel_filter_free(f); }
};
using Filter = std::unique_ptr<QuenzelFilter, FilterDeleter>;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed design
// therefore comes back as an empty Filter, and callers that go on to use it should check.
Filter New(const FilterParameters& p) {
    const char* message = nullptr;
    Filter f(quenzel_filter_new(&p, &message));
    EXPECT_NE(f, nullptr) << message;
    EXPECT_STREQ(message, "No Error");
    return f;
}

// Copies the taps, so the result stays valid after the filter is freed.
std::vector<float> TapsOf(const QuenzelFilter* f) {
    const float* t = quenzel_filter_taps(f);
    return std::vector<float>(t, t + quenzel_filter_tap_count(f));
}

// The kernel the host library installs for `p`, read back from its state.
std::vector<float> HostKernel(const FilterParameters& p) {
    // Installs the set in the library's global state and leaves it there. Tests that call this
    // finish with ReloadLibrary so later tests do not inherit the set. A nonzero bypass fails the
    // check and prints the library's own error.
    fnFiltersSetParameters(&p);
    EXPECT_EQ(filterState.bypass, 0) << filterState.lastError;
    return testing::Copy(filterState.coefficients);
}

// Streams `stream` (whole frames) through `f` in blocks of random frame
// counts, in place or into a separate buffer.
std::vector<float> StreamInBlocks(QuenzelFilter* f, const std::vector<float>& stream,
                                  std::mt19937& rng, bool inPlace, std::size_t largest = 3000) {
    // The filter's history is not cleared here, so the output depends on what the filter processed
    // before. Callers pass a new or reset filter when they compare with a pass that starts from
    // silence.
    const auto C = static_cast<std::size_t>(quenzel_filter_channels(f));
    std::vector<float> work = stream;
    // Prefilled with a marker value, so a sample the filter fails to write does not pass as a zero
    // output.
    std::vector<float> out(stream.size(), -9.0f);
    const std::size_t frames = stream.size() / C;
    for (std::size_t at = 0; at < frames;) {
        // The draw runs from 0 to largest, so empty blocks occur in mid-stream and must not
        // disturb the history. Offsets are counted in frames and multiplied by C to reach samples.
        const std::size_t n = std::min<std::size_t>(frames - at, rng() % (largest + 1));
        float* in = work.data() + at * C;
        quenzel_filter_process(f, in, inPlace ? in : out.data() + at * C, n);
        at += n;
    }
    return inPlace ? work : out;
}

// Tests pick entries by index and rely on their channel counts: the reset and prime test does
// two-channel arithmetic with Sets[1], and the empty-block test needs Sets[0] to be mono. Keep
// those counts if the list changes.
const FilterParameters Sets[] = {
    Parameters(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f),
    Parameters(2, Bandpass, Kaiser, 48000.0f, 300.0f, 3400.0f, 1.0f, 200.0f),
    Parameters(3, Highpass, Hann, 44100.0f, 5000.0f, 0.0f, 0.5f, 700.0f),
    Parameters(6, Bandstop, Blackman, 96000.0f, 2000.0f, 9000.0f, 2.0f, 1500.0f),
};

TEST(EngineFilter, KernelFromASetIsTheOneTheHostInstalls) {
    for (int32_t type = Lowpass; type <= Bandstop; ++type) {
        for (int32_t window = 0; window < WindowCount; ++window) {
            // One set serves all the types: Fc2 is above Fc1, as the band types need, and is
            // passed for lowpass and highpass as well.
            const FilterParameters p =
                Parameters(2, type, window, 44100.0f, 2000.0f, 6000.0f, 1.25f, 900.0f);
            const Filter f = New(p);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(SameBits(TapsOf(f.get()), HostKernel(p)))
                << "type " << type << " window " << window;
            EXPECT_EQ(quenzel_filter_channels(f.get()), 2);
            // The delay of a symmetric kernel with an odd count is its middle index, so 101 taps
            // would give 50.
            EXPECT_EQ(quenzel_filter_latency(f.get()), (quenzel_filter_tap_count(f.get()) - 1) / 2);
        }
    }
    testing::ReloadLibrary();
}

// What a program starts from is the host library's set at load, every byte
// of it, and designs the kernel the host library filters with at load.
TEST(EngineFilter, DefaultParametersAreTheHostLibrarysLoadTimeSet) {
    testing::ReloadLibrary();
    FilterParameters atLoad;
    // The two structures start with different byte patterns, so a byte that either call leaves
    // unwritten, padding included, makes the memcmp fail.
    std::memset(&atLoad, 0xA5, sizeof atLoad);
    fnFiltersGetParameters(&atLoad);
    FilterParameters p;
    std::memset(&p, 0x5A, sizeof p);
    quenzel_default_parameters(&p);
    EXPECT_EQ(std::memcmp(&p, &atLoad, sizeof p), 0);
    const Filter f = New(p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(quenzel_filter_tap_count(f.get()), 45);
    EXPECT_TRUE(SameBits(TapsOf(f.get()), testing::Copy(filterState.coefficients)));
    // A null destination has to be accepted quietly; reaching the end of the test is the check.
    quenzel_default_parameters(nullptr);
}

// Four filters, their blocks interleaved at random sizes, each equal to the
// same filter run alone and to one reference pass over the whole stream.
TEST(EngineFilter, InterleavedInstancesStayIndependent) {
    std::mt19937 rng(7);
    std::vector<Filter> filters;
    std::vector<std::vector<float>> streams, outputs, positions;
    for (const FilterParameters& p : Sets) {
        filters.push_back(New(p));
        streams.push_back(testing::MixedSignal(static_cast<std::size_t>(p.Channels) * 20011,
                                               static_cast<uint32_t>(rng())));
        outputs.push_back(std::vector<float>(streams.back().size()));
    }
    std::vector<std::size_t> at(filters.size(), 0);
    // Each round offers every unfinished filter one block of 0 to 1499 frames. An empty draw still
    // sets more, so the loop ends only after a round in which all streams are used up.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const auto C = static_cast<std::size_t>(Sets[i].Channels);
            const std::size_t frames = streams[i].size() / C;
            if (at[i] == frames) continue;
            const std::size_t n = std::min<std::size_t>(frames - at[i], rng() % 1500);
            quenzel_filter_process(filters[i].get(), streams[i].data() + at[i] * C,
                                   outputs[i].data() + at[i] * C, n);
            at[i] += n;
            more = true;
        }
    }
    for (std::size_t i = 0; i < filters.size(); ++i) {
        // The reference uses the filter's own taps, so a mismatch points to the streaming and not
        // to the design.
        const std::vector<float> onePass =
            testing::FilterInOnePass(TapsOf(filters[i].get()), Sets[i].Channels, streams[i]);
        EXPECT_TRUE(SameBits(outputs[i], onePass)) << "filter " << i;
        // A new filter fed with different block sizes and in place, so the bits must depend
        // neither on the split nor on the buffers.
        const Filter alone = New(Sets[i]);
        EXPECT_TRUE(SameBits(StreamInBlocks(alone.get(), streams[i], rng, true), onePass))
            << "filter " << i;
    }
}

// The caller's taps, odd and even counts, through every kernel path, in
// place and not: always the reference loop's bits.
TEST(EngineFilter, CallerTapsOnEveryKernelPath) {
    std::mt19937 rng(11);
    for (const KernelPath& path : KernelPaths()) {
        // A path that cannot be forced is skipped, so the paths covered depend on the machine.
        if (!ForceConvolvePath(path.path)) continue;
        // One tap needs no history at all, and the even counts 2 and 46 are possible only with
        // caller's taps, since designs require an odd count.
        for (const int32_t N : {1, 2, 5, 46, 301}) {
            for (const int32_t C : {1, 2, 5, 8}) {
                const std::vector<float> taps =
                    testing::MixedSignal(static_cast<std::size_t>(N), static_cast<uint32_t>(rng()));
                const char* message = nullptr;
                const Filter f(quenzel_filter_new_with_taps(taps.data(), N, C, &message));
                ASSERT_NE(f, nullptr) << message;
                EXPECT_TRUE(SameBits(TapsOf(f.get()), taps));
                const std::vector<float> stream = testing::MixedSignal(
                    static_cast<std::size_t>(C) * 9001, static_cast<uint32_t>(rng()), true);
                const std::vector<float> expected = testing::FilterInOnePass(taps, C, stream);
                for (const bool inPlace : {false, true}) {
                    // The same filter runs twice, so without the reset the second run would start
                    // with the end of the first in its history.
                    quenzel_filter_reset(f.get());
                    // Blocks may be up to 20000 frames while the stream has 9001, so a large draw
                    // sends the whole stream in one call.
                    EXPECT_TRUE(
                        SameBits(StreamInBlocks(f.get(), stream, rng, inPlace, 20000), expected))
                        << path.name << " N " << N << " C " << C << (inPlace ? " in place" : "");
                }
            }
        }
    }
    // The forced path is shared by the process and would otherwise stay in effect for later tests.
    ResetConvolvePath();
}

TEST(EngineFilter, ResetStartsFromSilenceAndPrimeContinuesAStream) {
    const Filter f = New(Sets[1]);
    std::mt19937 rng(3);
    const std::vector<float> stream = testing::MixedSignal(2 * 4000, 5);
    const std::vector<float> first = StreamInBlocks(f.get(), stream, rng, false);
    quenzel_filter_reset(f.get());
    // The generator has moved on, so the block sizes differ from the first run as well; equal bits
    // show that only the history mattered.
    EXPECT_TRUE(SameBits(StreamInBlocks(f.get(), stream, rng, false), first));

    // A second filter primed with the stream's first half continues it.
    const std::size_t half = 2000;
    const Filter next = New(Sets[1]);
    // Priming feeds past input without producing output. The stream has two channels, so frame
    // 2000 begins at sample 4000, where tail is cut.
    quenzel_filter_prime(next.get(), stream.data(), half);
    std::vector<float> tail(stream.begin() + 2 * half, stream.end());
    quenzel_filter_process(next.get(), tail.data(), tail.data(), half);
    EXPECT_TRUE(SameBits(tail, std::vector<float>(first.begin() + 2 * half, first.end())));

    // Primed with fewer frames than the taps reach: silence before them.
    const Filter shortPrime = New(Sets[1]);
    // Three frames are six samples, which is why the remainder starts at offset 6 and holds 3997
    // frames.
    quenzel_filter_prime(shortPrime.get(), stream.data(), 3);
    std::vector<float> rest(stream.begin() + 6, stream.end());
    quenzel_filter_process(shortPrime.get(), rest.data(), rest.data(), rest.size() / 2);
    EXPECT_TRUE(SameBits(rest, std::vector<float>(first.begin() + 6, first.end())));
}

TEST(EngineFilter, ExplicitDesignWithTheHostsCountAndBetaIsTheHostsKernel) {
    for (int32_t window = 0; window < WindowCount; ++window) {
        const FilterParameters p =
            Parameters(1, Bandpass, window, 44100.0f, 500.0f, 4000.0f, 1.0f, 300.0f);
        const std::vector<float> host = HostKernel(p);
        const char* message = nullptr;
        // The host's own tap count and KaiserBeta are passed explicitly, so the two routes have
        // the same inputs and must agree bit for bit.
        const Filter f(quenzel_filter_new_designed(&p, static_cast<int32_t>(host.size()),
                                                   KaiserBeta, &message));
        ASSERT_NE(f, nullptr) << message;
        EXPECT_TRUE(SameBits(TapsOf(f.get()), host)) << "window " << window;
    }
    // dF is not read: an explicit design needs no valid transition width.
    FilterParameters p = Parameters(1, Lowpass, Kaiser, 44100.0f, 1000.0f, 0.0f, 1.0f, 0.0f);
    // The message pointer may be null too. The latency expected below is (953 - 1) / 2 = 476.
    const Filter f(quenzel_filter_new_designed(&p, 953, 8.0f, nullptr));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(quenzel_filter_tap_count(f.get()), 953);
    EXPECT_EQ(quenzel_filter_latency(f.get()), 476);
    testing::ReloadLibrary();
}

TEST(EngineFilter, NullFilterAndEmptyBlocksDoNothing) {
    float block[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    quenzel_filter_process(nullptr, block, block, 4);
    quenzel_filter_reset(nullptr);
    quenzel_filter_prime(nullptr, block, 4);
    quenzel_filter_free(nullptr);
    EXPECT_EQ(quenzel_filter_tap_count(nullptr), 0);
    EXPECT_EQ(quenzel_filter_taps(nullptr), nullptr);
    EXPECT_EQ(quenzel_filter_channels(nullptr), 0);
    EXPECT_EQ(quenzel_filter_latency(nullptr), 0);
    EXPECT_EQ(block[0], 1.0f);

    const Filter f = New(Sets[0]);
    // Sets[0] is mono, so four frames are exactly the four floats in block. An empty block and a
    // null input or output must each leave those samples untouched.
    quenzel_filter_process(f.get(), block, block, 0);
    quenzel_filter_process(f.get(), nullptr, block, 4);
    quenzel_filter_process(f.get(), block, nullptr, 4);
    EXPECT_EQ(block[3], 4.0f);
    EXPECT_STREQ(quenzel_version(), QUENZEL_TEST_VERSION);
}

}  // namespace
}  // namespace quenzel
