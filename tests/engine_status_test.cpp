// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine's public vocabulary: every status reached through every
// constructor that can report it, the judge without a filter, the one text
// per status, names and limits, and β that never hangs a design.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "design/judge.h"
#include "design/window.h"
#include "quenzel_engine.h"
#include "test_support.h"

// Drives the status-reporting constructors and the judges with valid and invalid input, and
// compares status, message and returned filter. Cases go through a wrapper such as FromSet or
// Designed into Both, which calls the status form and the message form of one constructor and
// packs the results in a Made for ExpectStatus. SetCases is shared by the constructor test and the
// JudgeParameters test, each applying a case's change to a fresh Good(). The remaining tests cover
// texts, names, tap factors, limits and the Kaiser beta range. StatusMessageOfInt takes a plain
// int, so values outside the enum can be passed without a cast.
extern "C" const char* StatusMessageOfInt(int value);

namespace quenzel {
namespace {

using testing::Parameters;

// The valid baseline: two channels, cut-offs 300 and 3400 Hz, dF 200. A case changes just the
// fields it needs, so the expected status can be traced to those fields.
FilterParameters Good() {
    return Parameters(2, Bandpass, Kaiser, 48000.0f, 300.0f, 3400.0f, 1.0f, 200.0f);
}

// One constructor call both ways: the status form and the message form must
// agree with each other and with quenzel_status_message.
struct Made {
    // Holds plain results only. Both has already freed the filters, so a Made can sit in a table
    // with nothing to release.
    QuenzelStatus status;
    const char* message;
    bool made;
};

// Make receives exactly one non-null pointer per call, the status first and the message second,
// and picks the constructor by testing the status pointer. The two calls build separate filters,
// which must both exist or both be null, and both are freed here whatever the outcome.
template <class Make>
Made Both(Make make) {
    // Starts at a value other than QUENZEL_OK, so a constructor that succeeds without writing its
    // status fails the comparison.
    QuenzelStatus status = QUENZEL_UNSUPPORTED;
    QuenzelFilter* a = make(&status, nullptr);
    const char* message = nullptr;
    QuenzelFilter* b = make(nullptr, &message);
    const bool made = a != nullptr;
    EXPECT_EQ(made, b != nullptr);
    quenzel_filter_free(a);
    quenzel_filter_free(b);
    return {status, message, made};
}

// Takes a reference, so it cannot pass a null set; that case is built by hand with Both in the
// first test.
Made FromSet(const FilterParameters& p) {
    return Both([&](QuenzelStatus* s, const char** m) {
        return s != nullptr ? quenzel_filter_create(&p, s) : quenzel_filter_new(&p, m);
    });
}

// Takes a pointer, unlike FromSet, so the table can hand over a null set.
Made Designed(const FilterParameters* p, int32_t taps, float beta) {
    return Both([&](QuenzelStatus* s, const char** m) {
        return s != nullptr ? quenzel_filter_create_designed(p, taps, beta, s)
                            : quenzel_filter_new_designed(p, taps, beta, m);
    });
}

// The count is the caller's claim about the array. Refusal cases may claim zero taps, or a huge
// channel count, without a larger array behind them.
Made WithTaps(const float* taps, int32_t count, int32_t channels) {
    return Both([&](QuenzelStatus* s, const char** m) {
        return s != nullptr ? quenzel_filter_create_with_taps(taps, count, channels, s)
                            : quenzel_filter_new_with_taps(taps, count, channels, m);
    });
}

// A good request can still yield QUENZEL_UNSUPPORTED here, depending on QUENZEL_HAVE_FFT, while
// bad arguments are expected to report their own status in either build.
Made Fft(const float* taps, int32_t count, int32_t channels) {
    return Both([&](QuenzelStatus* s, const char** m) {
        return s != nullptr ? quenzel_filter_create_fft(taps, count, channels, s)
                            : quenzel_filter_new_fft(taps, count, channels, m);
    });
}

// Ties the three results together: a filter exists exactly when the status is QUENZEL_OK, and the
// message form must write its text on success too, since a message left null would not match.
void ExpectStatus(const Made& made, QuenzelStatus expected, const std::string& name) {
    EXPECT_EQ(made.status, expected) << name;
    EXPECT_EQ(made.made, expected == QUENZEL_OK) << name;
    // The same pointer, not just the same text.
    EXPECT_EQ(made.message, quenzel_status_message(expected)) << name;
}

struct SetCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It
    // edits the copy it is given, so cases cannot affect each other.
    void (*change)(FilterParameters& p);
    QuenzelStatus expected;
};

// Each of the host's ten checks, failed on its own, through the set
// constructors and the judge.
const SetCase SetCases[] = {
    {"valid", [](FilterParameters&) {}, QUENZEL_OK},
    {"fc1 0", [](FilterParameters& p) { p.Fc1 = 0.0f; }, QUENZEL_BAD_FC1},
    {"fc1 NaN", [](FilterParameters& p) { p.Fc1 = NAN; }, QUENZEL_BAD_FC1},
    {"fc2 above Nyquist", [](FilterParameters& p) { p.Fc2 = 30000.0f; }, QUENZEL_BAD_FC2},
    {"fc2 = fc1 for a bandpass", [](FilterParameters& p) { p.Fc2 = p.Fc1; }, QUENZEL_BAD_FC2},
    {"dF 19", [](FilterParameters& p) { p.dF = 19.0f; }, QUENZEL_BAD_DF},
    {"type 4", [](FilterParameters& p) { p.FilterType = 4; }, QUENZEL_BAD_TYPE},
    {"Fs inf",
     [](FilterParameters& p) {
         // The cut-offs are set along with the rate, and both stay finite and in rising order, so
         // the infinite Fs is what has to be refused.
         p.Fs = INFINITY;
         p.Fc1 = 100.0f;
         p.Fc2 = 200.0f;
     },
     QUENZEL_BAD_FS},
    {"gain 0", [](FilterParameters& p) { p.Gain = 0.0f; }, QUENZEL_BAD_GAIN},
    {"the first window code out of range",
     [](FilterParameters& p) { p.WindowType = QUENZEL_WINDOW_COUNT; }, QUENZEL_BAD_WINDOW},
    {"channels 0", [](FilterParameters& p) { p.Channels = 0; }, QUENZEL_BAD_CHANNELS},
    {"taps x channels beyond the history",
     [](FilterParameters& p) {
         // 20 is still an accepted width, as the expected status is about length and not dF. The
         // narrow width raises Fs / dF from 240 to 2400 and eight channels multiply the result,
         // which takes the product past the limit.
         p.dF = 20.0f;
         p.Channels = 8;
     },
     QUENZEL_TOO_LONG},
    {"gain beyond float after scaling",
     [](FilterParameters& p) {
         // Fc1 sits exactly at Nyquist for 48000 Hz, which passes the cut-off check. The set
         // therefore gets as far as the scaling, where a gain of FLT_MAX leaves no room in a
         // float.
         p.FilterType = Highpass;
         p.WindowType = Rectangular;
         p.Fc1 = 24000.0f;
         p.Gain = FLT_MAX;
         p.dF = 2000.0f;
     },
     QUENZEL_NOT_NORMALISABLE},
};

TEST(EngineStatus, EveryHostCheckThroughTheSetConstructorsAndTheJudge) {
    for (const SetCase& c : SetCases) {
        FilterParameters p = Good();
        c.change(p);
        ExpectStatus(FromSet(p), c.expected, c.name);
        // A marker no design can produce. A refusal must leave it in place, and success must
        // replace it with the count the built filter reports.
        int32_t taps = -7;
        EXPECT_EQ(quenzel_judge(&p, &taps), c.expected) << c.name;
        // The tap count is an optional output: passing null must not change the verdict.
        EXPECT_EQ(quenzel_judge(&p, nullptr), c.expected) << c.name;
        if (c.expected == QUENZEL_OK) {
            // Also shows that the status pointer may be null. If creation failed, the tap count of
            // the null filter would be 0 and the comparison would fail.
            QuenzelFilter* f = quenzel_filter_create(&p, nullptr);
            EXPECT_EQ(taps, quenzel_filter_tap_count(f)) << c.name;
            quenzel_filter_free(f);
        } else {
            EXPECT_EQ(taps, -7) << c.name << ": the tap count is left alone";
        }
    }
    EXPECT_EQ(quenzel_judge(nullptr, nullptr), QUENZEL_BAD_ARGUMENT);
    ExpectStatus(Both([](QuenzelStatus* s, const char** m) {
                     return s != nullptr ? quenzel_filter_create(nullptr, s)
                                         : quenzel_filter_new(nullptr, m);
                 }),
                 QUENZEL_BAD_ARGUMENT, "null set");
}

// Calls JudgeParameters directly with the same table, so the verdict behind the C interface is
// checked apart from the constructors. The text is compared for refusals only.
TEST(EngineStatus, TheJudgeAgreesWithTheHostLibrary) {
    // The host's recorded text for each case is the status's text.
    for (const SetCase& c : SetCases) {
        FilterParameters p = Good();
        c.change(p);
        const Verdict v = JudgeParameters(p);
        EXPECT_EQ(v.status, c.expected) << c.name;
        if (c.expected != QUENZEL_OK) {
            EXPECT_EQ(v.message, quenzel_status_message(c.expected)) << c.name;
        }
    }
}

TEST(EngineStatus, ExplicitDesignsAndCallerTaps) {
    const FilterParameters good = Good();
    FilterParameters badGain = good;
    // Negative rather than zero, so together with the "gain 0" case both sides of the gain rule
    // are covered.
    badGain.Gain = -1.0f;
    FilterParameters anyDf = good;
    anyDf.dF = 0.0f;  // an explicit design does not read dF
    FilterParameters rectangular = good;
    rectangular.WindowType = Rectangular;
    const float taps[] = {0.25f, 0.5f, 0.25f};
    // One bad value in the middle of otherwise good taps, so a check of the first or last tap
    // alone would miss it.
    const float nan[] = {0.25f, NAN, 0.25f};
    const float inf[] = {INFINITY};
    struct Case {
        const char* name;
        Made made;
        QuenzelStatus expected;
    };
    // The constructors run while this table is being filled; the loop below only compares. The
    // lengths are chosen to reach one particular check: 8388609 is odd, so it passes the parity
    // rule, and with two channels it needs 16777218 samples, just over 16777216. Likewise 3 taps
    // times 2^23 channels is 25165824. A NaN beta is accepted with the rectangular window because
    // beta matters only to the Kaiser window.
    const Case cases[] = {
        {"designed", Designed(&good, 101, 8.0f), QUENZEL_OK},
        {"designed, dF not read", Designed(&anyDf, 101, 8.0f), QUENZEL_OK},
        {"designed, null set", Designed(nullptr, 101, 8.0f), QUENZEL_BAD_ARGUMENT},
        {"designed, bad gain", Designed(&badGain, 101, 8.0f), QUENZEL_BAD_GAIN},
        {"designed, even taps", Designed(&good, 100, 8.0f), QUENZEL_BAD_TAPS},
        {"designed, no taps", Designed(&good, 0, 8.0f), QUENZEL_BAD_TAPS},
        {"designed, beyond 16777216 samples", Designed(&good, 8388609, 8.0f), QUENZEL_TOO_LONG},
        {"designed, beta -1", Designed(&good, 101, -1.0f), QUENZEL_BAD_BETA},
        {"designed, beta past the bound",
         Designed(&good, 101, std::nextafter(QUENZEL_MAX_KAISER_BETA, 100.0f)), QUENZEL_BAD_BETA},
        {"designed, beta at the bound", Designed(&good, 101, QUENZEL_MAX_KAISER_BETA), QUENZEL_OK},
        {"designed, beta NaN but no Kaiser window", Designed(&rectangular, 101, NAN), QUENZEL_OK},
        {"taps", WithTaps(taps, 3, 2), QUENZEL_OK},
        {"taps, null", WithTaps(nullptr, 3, 2), QUENZEL_BAD_ARGUMENT},
        {"taps, none", WithTaps(taps, 0, 2), QUENZEL_BAD_TAPS},
        {"taps, NaN", WithTaps(nan, 3, 2), QUENZEL_BAD_TAPS},
        {"taps, inf", WithTaps(inf, 1, 1), QUENZEL_BAD_TAPS},
        {"taps, no channels", WithTaps(taps, 3, 0), QUENZEL_BAD_CHANNELS},
        {"taps, too many samples", WithTaps(taps, 3, 1 << 23), QUENZEL_TOO_LONG},
        {"fft, null", Fft(nullptr, 3, 1), QUENZEL_BAD_ARGUMENT},
        {"fft, NaN", Fft(nan, 3, 1), QUENZEL_BAD_TAPS},
        {"fft, no channels", Fft(taps, 3, 0), QUENZEL_BAD_CHANNELS},
#if QUENZEL_HAVE_FFT
        {"fft", Fft(taps, 3, 2), QUENZEL_OK},
#else
        {"fft without FFTW", Fft(taps, 3, 2), QUENZEL_UNSUPPORTED},
#endif
    };
    for (const Case& c : cases) ExpectStatus(c.made, c.expected, c.name);
    // The judge for explicit designs must give the same answers as the constructor without
    // building a filter. 81 lies past the beta bound.
    EXPECT_EQ(quenzel_judge_designed(&good, 101, 8.0f), QUENZEL_OK);
    EXPECT_EQ(quenzel_judge_designed(&good, 100, 8.0f), QUENZEL_BAD_TAPS);
    EXPECT_EQ(quenzel_judge_designed(&good, 101, 81.0f), QUENZEL_BAD_BETA);
    EXPECT_EQ(quenzel_judge_designed(nullptr, 101, 8.0f), QUENZEL_BAD_ARGUMENT);
}

TEST(EngineStatus, EveryStatusHasItsOwnText) {
    std::vector<std::string> seen;
    // Walks the codes by number, so it relies on them being contiguous and on
    // QUENZEL_BAD_ATTENUATION being the last. A status added after that one needs this bound
    // moved, or its text goes unchecked.
    for (int s = QUENZEL_OK; s <= QUENZEL_BAD_ATTENUATION; ++s) {
        const char* text = quenzel_status_message(static_cast<QuenzelStatus>(s));
        ASSERT_NE(text, nullptr) << s;
        EXPECT_GT(std::strlen(text), 5u) << s;
        // One side is a std::string, so this compares characters rather than addresses: two
        // statuses with equal text in different storage still fail.
        for (const std::string& other : seen) EXPECT_NE(other, text) << s;
        seen.emplace_back(text);
    }
    EXPECT_STREQ(quenzel_status_message(QUENZEL_OK), "No Error");
    EXPECT_NE(std::string(quenzel_status_message(QUENZEL_BAD_BETA)).find("beta"),
              std::string::npos);
    // One value below the range, one just above it and one far above. Each must still give a
    // readable text rather than null.
    for (const int unknown : {-1, 17, 1000}) {
        const char* text = StatusMessageOfInt(unknown);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(std::string(text).find("Unknown"), std::string::npos) << unknown;
    }
}

TEST(EngineNames, NamesAndCodesBothWays) {
    const char* windows[] = {"hamming", "hann", "blackman", "rectangular", "kaiser"};
    const char* types[] = {"lowpass", "highpass", "bandpass", "bandstop"};
    // Ties the expected names to the public counts, so adding a window or a type without extending
    // these lists stops the build instead of leaving a name untested.
    static_assert(sizeof windows / sizeof windows[0] == QUENZEL_WINDOW_COUNT);
    static_assert(sizeof types / sizeof types[0] == QUENZEL_TYPE_COUNT);
    for (int32_t w = 0; w < QUENZEL_WINDOW_COUNT; ++w) {
        EXPECT_STREQ(quenzel_window_name(w), windows[w]);
        EXPECT_EQ(quenzel_window_from_name(windows[w]), w);
        std::string upper = windows[w];
        // Works because the names are lower-case letters only: 'h' is 7 past 'a' and becomes 'H',
        // 7 past 'A'. A name with a digit or a hyphen would be garbled here.
        for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(quenzel_window_from_name(upper.c_str()), w) << upper;
        // The two sets of names are kept apart: a window name looked up as a type is unknown, and
        // the loop below checks the reverse.
        EXPECT_EQ(quenzel_type_from_name(windows[w]), -1);
    }
    for (int32_t t = 0; t < QUENZEL_TYPE_COUNT; ++t) {
        EXPECT_STREQ(quenzel_type_name(t), types[t]);
        EXPECT_EQ(quenzel_type_from_name(types[t]), t);
        EXPECT_EQ(quenzel_window_from_name(types[t]), -1);
    }
    EXPECT_EQ(quenzel_type_from_name("BandPass"), Bandpass);
    EXPECT_EQ(quenzel_window_from_name("Kaiser"), Kaiser);
    for (const int32_t out : {-1, QUENZEL_WINDOW_COUNT, INT32_MAX, INT32_MIN})
        EXPECT_EQ(quenzel_window_name(out), nullptr);
    for (const int32_t out : {-1, QUENZEL_TYPE_COUNT, INT32_MAX})
        EXPECT_EQ(quenzel_type_name(out), nullptr);
    // Near misses: a prefix, a longer word, an empty string, NULL.
    for (const char* wrong : {"hamm", "hanning", "hann ", "", "kaiser2"})
        EXPECT_EQ(quenzel_window_from_name(wrong), -1) << wrong;
    for (const char* wrong : {"low", "lowpass!", "band"})
        EXPECT_EQ(quenzel_type_from_name(wrong), -1) << wrong;
    EXPECT_EQ(quenzel_window_from_name(nullptr), -1);
    EXPECT_EQ(quenzel_type_from_name(nullptr), -1);
}

TEST(EngineNames, TapFactorsAndLimitsAreTheDesignersOwn) {
    for (int32_t w = 0; w < QUENZEL_WINDOW_COUNT; ++w) {
        // Exact equality is intended, since the public function must return the designer's own
        // table entry and not a rounded copy.
        EXPECT_EQ(quenzel_window_tap_factor(w), TapFactor[w]) << w;
        // The factor is what the host rule's tap count is made from.
        const FilterParameters p = Parameters(1, Lowpass, w, 48000.0f, 5000.0f, 0.0f, 1.0f, 480.0f);
        int32_t taps = 0;
        ASSERT_EQ(quenzel_judge(&p, &taps), QUENZEL_OK);
        // Fs / dF is 48000 / 480 = 100, hence the multiplier. Adding 0.5 and truncating rounds to
        // nearest, and an even result is raised by one to keep the count odd: a factor of 3.3
        // would give 330, then 331.
        auto expected = static_cast<int32_t>(quenzel_window_tap_factor(w) * 100.0f + 0.5f);
        if (expected % 2 == 0) ++expected;
        EXPECT_EQ(taps, expected) << w;
    }
    // Codes on either side of the valid range give a factor of 0 instead of reading outside the
    // table.
    EXPECT_EQ(quenzel_window_tap_factor(-1), 0.0f);
    EXPECT_EQ(quenzel_window_tap_factor(QUENZEL_WINDOW_COUNT), 0.0f);
    // The Kaiser designs of the host rule use QUENZEL_KAISER_BETA.
    const FilterParameters kaiser =
        Parameters(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f);
    int32_t taps = 0;
    // The count judged here is passed to the explicit design below, so beta is the only value left
    // that could make the two kernels differ. They are then compared byte for byte.
    ASSERT_EQ(quenzel_judge(&kaiser, &taps), QUENZEL_OK);
    QuenzelFilter* rule = quenzel_filter_create(&kaiser, nullptr);
    QuenzelFilter* explicitBeta =
        quenzel_filter_create_designed(&kaiser, taps, QUENZEL_KAISER_BETA, nullptr);
    ASSERT_NE(rule, nullptr);
    ASSERT_NE(explicitBeta, nullptr);
    EXPECT_EQ(std::memcmp(quenzel_filter_taps(rule), quenzel_filter_taps(explicitBeta),
                          static_cast<std::size_t>(taps) * sizeof(float)),
              0);
    quenzel_filter_free(rule);
    quenzel_filter_free(explicitBeta);
    // The bounds are the ones the judge applies.
    FilterParameters wide = Parameters(1, Lowpass, Rectangular, 4.0e6f, 1000.0f, 0.0f, 1.0f, 20.0f);
    ASSERT_EQ(quenzel_judge(&wide, &taps), QUENZEL_TOO_LONG);
    // Fs / dF is now (QUENZEL_HISTORY_CAPACITY - 1) / 2, compared with 200000 in the refused set.
    // The window's factor is applied on top of that, and the result has to fit the capacity.
    wide.Fs = 20.0f * (QUENZEL_HISTORY_CAPACITY - 1) / 2.0f;
    ASSERT_EQ(quenzel_judge(&wide, &taps), QUENZEL_OK);
    EXPECT_LE(taps, QUENZEL_HISTORY_CAPACITY);
    // The largest float below the minimum, so a bound that was even slightly looser would be
    // noticed.
    wide.dF = std::nextafter(QUENZEL_MIN_DF, 0.0f);
    EXPECT_EQ(quenzel_judge(&wide, nullptr), QUENZEL_BAD_DF);
    const float one[] = {1.0f};
    QuenzelStatus status = QUENZEL_OK;
    // One tap times one channel too many is the smallest product over the limit, and it needs only
    // a single float of input.
    EXPECT_EQ(quenzel_filter_create_with_taps(one, 1, QUENZEL_MAX_FILTER_SAMPLES + 1, &status),
              nullptr);
    EXPECT_EQ(status, QUENZEL_TOO_LONG);
}

// β from just past the bound to far beyond, and the non-finite ones: each
// refused with the β status, quickly, by every path that takes a β.
TEST(KaiserBeta, RefusedQuicklyBeyondTheBound) {
    // dF is 0 because explicit designs do not read it, so beta is the only value to refuse.
    const FilterParameters p = Parameters(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 0.0f);
    const float betas[] = {80.0001f, 91.0f, 94.0f,   95.0f,    98.0f,     99.0f, 100.0f, 1000.0f,
                           1e10f,    1e30f, FLT_MAX, INFINITY, -INFINITY, NAN,   -1e-30f};
    const auto start = std::chrono::steady_clock::now();
    for (const float beta : betas) {
        // Starts at QUENZEL_OK, so a refusal that returns null but forgets to write the status is
        // caught.
        QuenzelStatus status = QUENZEL_OK;
        EXPECT_EQ(quenzel_filter_create_designed(&p, 2001, beta, &status), nullptr) << beta;
        EXPECT_EQ(status, QUENZEL_BAD_BETA) << beta;
        EXPECT_EQ(quenzel_judge_designed(&p, 2001, beta), QUENZEL_BAD_BETA) << beta;
    }
    // A refusal is a comparison; a hang would never get here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(KaiserBeta, WindowFiniteAndNormalisableUpToTheBound) {
    for (const float beta : {0.0f, 6.76f, 40.0f, 79.0f, QUENZEL_MAX_KAISER_BETA}) {
        // With beta 0 the Kaiser window is flat, so that value covers the lower end of the range
        // as the last one covers the upper.
        const std::vector<float> w = testing::WindowOf(Kaiser, 2001, beta);
        ASSERT_EQ(w.size(), 2001u);
        for (const float v : w) {
            ASSERT_TRUE(std::isfinite(v)) << beta;
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
        // Index 1000 is the middle of 2001 points, where the Kaiser formula divides I0(beta) by
        // itself and gives 1.
        EXPECT_NEAR(w[1000], 1.0f, 1e-6f) << beta;
        // The edges stay normal numbers: no host flush-to-zero changes them.
        EXPECT_GE(w[0], FLT_MIN) << beta;
        const FilterParameters p =
            Parameters(1, Bandstop, Kaiser, 44100.0f, 3000.0f, 5000.0f, 1.0f, 0.0f);
        EXPECT_EQ(quenzel_judge_designed(&p, 2001, beta), QUENZEL_OK) << beta;
    }
}

TEST(KaiserBeta, BesselSeriesEndsForEveryFloat) {
    // Past about 91 the series overflows; it must end there, not loop.
    for (const float x : {92.0f, 200.0f, 1e20f, FLT_MAX, INFINITY})
        EXPECT_EQ(BesselI0(x), INFINITY) << x;
    // NaN makes ordinary comparisons false, so the series needs an end that does not depend on a
    // comparison turning true. I0(91) is about 1.4e38 and still fits a float, while I0(92) does
    // not.
    EXPECT_TRUE(std::isnan(BesselI0(NAN)));
    EXPECT_TRUE(std::isfinite(BesselI0(91.0f)));
    // Directly given, an overflowing β still makes a window in bounded time.
    const std::vector<float> w = testing::WindowOf(Kaiser, 101, 1e30f);
    // Only the length is checked. With an infinite I0 the values themselves are not promised to be
    // usable.
    EXPECT_EQ(w.size(), 101u);
}

}  // namespace
}  // namespace quenzel
