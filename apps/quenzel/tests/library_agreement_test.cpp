// The program judges parameter sets and reports kernels from its private copy
// of the library's objects, and filters through libquenzel.so. These must
// agree: for every set, the copy's verdict is what the shared library does
// (bypass or not), and the copy's kernel is the one the library convolves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "cli_test_support.h"
#include "design_verdict.h"
#include "library_host.h"

namespace quenzel::cli {
namespace {

// Unit impulse in channel 0 of frame 0, long enough for the whole kernel.
std::vector<float> ImpulseResponseOfLibrary(const FilterParameters& p, std::size_t samples) {
    // `samples` counts interleaved values, not frames. FilterSamples is not given the set, so
    // ConfigureLibrary has to come first. The channel count is raised to at least 1 because the
    // table holds a set with zero channels.
    std::vector<float> block(samples, 0.0f);
    block[0] = 1.0f;
    ConfigureLibrary(p);
    FilterSamples(block.data(), block.size(), std::max(p.Channels, 1));
    return block;
}

// The name is also the source of the test's name, see the generator below.
struct Case {
    const char* name;
    FilterParameters p;
};

const float NaN = std::numeric_limits<float>::quiet_NaN();

// The values are channels, type, window, sampling rate, Fc1, Fc2, gain and dF. Many sit on or just
// past a limit: 22050 is half of 44100, and 19.99 is just under a dF of 20. No expected verdict is
// listed, since the test asks only that both sides agree.
const Case Cases[] = {
    {"default", {1, Lowpass, Rectangular, 44100, 3000, 0, 1, 2000}},
    {"highpass hamming stereo", {2, Highpass, Hamming, 48000, 5000, 0, 0.5f, 900}},
    {"bandpass kaiser 6ch", {6, Bandpass, Kaiser, 96000, 1000, 9000, 2, 3000}},
    {"bandstop blackman", {1, Bandstop, Blackman, 22050, 2000, 4000, 1, 500}},
    {"bandstop pure gain", {1, Bandstop, Hann, 44100, 3000, 3000, 0.7f, 2000}},
    {"fc1 at nyquist", {1, Lowpass, Hann, 44100, 22050, 0, 1, 2000}},
    {"highpass at nyquist", {1, Highpass, Rectangular, 44100, 22050, 0, 1, 2000}},
    {"fc1 zero", {1, Lowpass, Rectangular, 44100, 0, 0, 1, 2000}},
    {"fc2 below fc1", {1, Bandpass, Rectangular, 44100, 3000, 2000, 1, 2000}},
    {"bandpass fc1 = fc2", {1, Bandpass, Rectangular, 44100, 3000, 3000, 1, 2000}},
    {"dF below 20", {1, Lowpass, Rectangular, 44100, 3000, 0, 1, 19.99f}},
    {"type 4", {1, 4, Rectangular, 44100, 3000, 5000, 1, 2000}},
    {"type -1", {1, -1, Rectangular, 44100, 3000, 0, 1, 2000}},
    {"fs zero", {1, Lowpass, Rectangular, 0, 3000, 0, 1, 2000}},
    {"gain zero", {1, Lowpass, Rectangular, 44100, 3000, 0, 0, 2000}},
    {"window 5", {1, Lowpass, 5, 44100, 3000, 0, 1, 2000}},
    {"window -1", {1, Lowpass, -1, 44100, 3000, 0, 1, 2000}},
    {"channels zero", {0, Lowpass, Rectangular, 44100, 3000, 0, 1, 2000}},
    {"kaiser dF 20 mono", {1, Lowpass, Kaiser, 44100, 3000, 0, 1, 20}},
    {"kaiser dF 20 3ch beyond the history", {3, Lowpass, Kaiser, 44100, 3000, 0, 1, 20}},
    {"nan gain", {1, Lowpass, Rectangular, 44100, 3000, 0, NaN, 2000}},
    {"nan fs", {1, Lowpass, Rectangular, NaN, 3000, 0, 1, 2000}},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Case; without it a
// failure would print the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The instances run as the suite Sets/LibraryAgreement, so the plain TEST of the same name further
// down does not clash with this fixture.
class LibraryAgreement : public ::testing::TestWithParam<Case> {};

// InspectDesign gives the private copy's verdict and kernel; the shared library is only observed
// from outside, by sending an impulse through it and reading back its parameters.
TEST_P(LibraryAgreement, VerdictAndKernelMatchTheSharedLibrary) {
    const FilterParameters& p = GetParam().p;
    const DesignInspection design = InspectDesign(p);
    // One frame for each tap: 101 taps in 2 channels need 202 values. A rejected set may have no
    // usable channel count, so it gets a fixed length.
    const std::size_t span =
        design.accepted() ? design.kernel.size() * static_cast<std::size_t>(p.Channels) : 256;
    const std::vector<float> response =
        ImpulseResponseOfLibrary(p, std::max<std::size_t>(span, 256));

    // The library keeps what it was given, accepted or not.
    const FilterParameters stored = LibraryParameters();
    // Compares bytes, because a NaN in a set is not equal to itself and a comparison by value
    // would fail on the two NaN cases.
    EXPECT_EQ(std::memcmp(&stored, &p, sizeof p), 0);

    if (!design.accepted()) {
        // Bypass: the impulse comes back untouched.
        std::vector<float> impulse(response.size(), 0.0f);
        // The same block that ImpulseResponseOfLibrary sent in.
        impulse[0] = 1.0f;
        EXPECT_EQ(response, impulse) << design.rejection;
        return;
    }
    const auto C = static_cast<std::size_t>(p.Channels);
    // A tap of -0.0 comes out as +0.0: every output sum starts at +0.0.
    for (std::size_t k = 0; k < design.kernel.size(); ++k) {
        // Exact equality is meant: an impulse of 1 yields the tap itself. With 2 channels, tap 3
        // is expected at index 6, and index 7 must be 0, as the impulse went into channel 0 only.
        ASSERT_EQ(response[k * C], design.kernel[k]) << "tap " << k;
        for (std::size_t ch = 1; ch < C; ++ch) ASSERT_EQ(response[k * C + ch], 0.0f);
    }
    // The centre tap of an odd length: 101 taps give 50.
    EXPECT_EQ(design.latency(), (design.taps() - 1) / 2);
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique.
// "bandpass fc1 = fc2" becomes bandpass_fc1___fc2, so two names must not differ in punctuation
// alone.
INSTANTIATE_TEST_SUITE_P(Sets, LibraryAgreement, ::testing::ValuesIn(Cases), [](const auto& test) {
    std::string name = test.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Every set has exactly one bad value, so the message shows which check refused it. In the first,
// Fc1 is 30000 where half the sampling rate is 22050.
TEST(LibraryAgreement, RejectionsCarryTheLibrarysMessages) {
    struct Expectation {
        FilterParameters p;
        const char* message;
    };
    const Expectation expectations[] = {
        {{1, Lowpass, Rectangular, 44100, 30000, 0, 1, 2000},
         "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency "
         "/2"},
        {{1, Bandpass, Rectangular, 44100, 3000, 0, 1, 2000},
         "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling "
         "Frequency /2"},
        {{1, Lowpass, Rectangular, 44100, 3000, 0, 1, 10},
         "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling "
         "Frequency /2"},
        {{1, -1, Rectangular, 44100, 3000, 0, 1, 2000}, "Wrong Filter type specified."},
        {{1, Lowpass, Rectangular, 44100, 3000, 0, -1, 2000},
         "Wrong gain specified.\n\nCONDITION: 0 < Gain"},
        {{1, Lowpass, 7, 44100, 3000, 0, 1, 2000}, "Wrong window type specified."},
        {{0, Lowpass, Rectangular, 44100, 3000, 0, 1, 2000},
         "Wrong number of channels specified.\n\nCONDITION: 0 < Channels"},
    };
    for (const Expectation& e : expectations) {
        const DesignInspection design = InspectDesign(e.p);
        // Fatal, so the text is compared only for a set that was refused.
        ASSERT_FALSE(design.accepted()) << e.message;
        EXPECT_STREQ(design.rejection, e.message);
        EXPECT_TRUE(design.kernel.empty());
    }
}

}  // namespace
}  // namespace quenzel::cli
