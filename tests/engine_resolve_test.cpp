// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The design-option rules every surface resolves through: each rule and
// each refusal with the field it names, the design made into the caller's
// array against the filters the constructors make, Kaiser's formulas
// against scipy's figures, and the status and field names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;

// The tables fill this by position, as in {W | B, 0, 5.0f}, so the order of the fields is part of
// every row. Trailing fields that a row leaves out keep their defaults. The phase has no flag of
// its own: a row with no flags and phase 2 is still expected to be refused.
struct Options {
    uint32_t given = 0;
    int32_t taps = 0;
    float beta = 0.0f;
    double atten = 0.0;
    int32_t phase = QUENZEL_LINEAR_PHASE;
};

// Every option is copied whether or not its flag is set, leaving it to the resolver to honour the
// flags. The empty braces zero whatever is not assigned here.
QuenzelDesignRequest Request(const FilterParameters& p, const Options& o) {
    QuenzelDesignRequest r{};
    r.parameters = p;
    r.given = o.given;
    r.tap_count = o.taps;
    r.beta = o.beta;
    r.attenuation = o.atten;
    r.phase = o.phase;
    return r;
}

// W tells a window that was asked for from one that merely stands in the record. With B alone a
// Rectangular record resolves to Kaiser, while W | B on a Hann record is refused as a conflict.
constexpr uint32_t W = QUENZEL_GIVEN_WINDOW, N = QUENZEL_GIVEN_TAP_COUNT, B = QUENZEL_GIVEN_BETA,
                   A = QUENZEL_GIVEN_ATTENUATION;

// Fs 48000, Fc1 1000, dF 500: the example every surface's documents use.
FilterParameters At48k(int32_t window, int32_t channels = 1, float dF = 500.0f,
                       float fs = 48000.0f) {
    // Mono by default. The rows change the channels to reach the length limits, and dF or fs to
    // move the host rule's count.
    return Parameters(channels, Lowpass, window, fs, 1000.0f, 0.0f, 1.0f, dF);
}

// Takes the expected count from quenzel_judge, so the rows that use it check that the resolver and
// the judge agree, not a fixed figure.
int32_t HostTaps(const FilterParameters& p) {
    int32_t n = 0;
    EXPECT_EQ(quenzel_judge(&p, &n), QUENZEL_OK);
    return n;
}

TEST(Resolve, EachRuleAndEachRefusal) {
    const int32_t kaiser961 = HostTaps(At48k(Kaiser));
    // The Kaiser rows below use 961 as a literal, so the test stops here if the judge disagrees.
    // The Kaiser counts in the table fit 10 * fs / dF + 1: 10 * 48000 / 500 + 1 = 961, and 10 *
    // 44100 / 20 + 1 = 22051.
    ASSERT_EQ(kaiser961, 961);
    // Worked out in double and rounded to float once, about 5.653, because the resolved beta is
    // compared for exact equality. Rounding at another step could change the last bit.
    const float attenBeta60 = static_cast<float>(0.1102 * (60.0 - 8.7));
    // Inputs come first, then the expected status and field, then the expected design. In the
    // refused rows the last four values are only fillers and are not compared.
    struct Case {
        const char* name;
        FilterParameters p;
        Options o;
        QuenzelStatus status;
        QuenzelField field;
        int32_t window, taps;
        float beta;
        int32_t hostRule;
    };
    // The bounds are products of taps and channels. For the history, 317 * 206 = 65302 fits in
    // 65536 and 317 * 207 = 65619 does not; for the engine, 1001 * 16760 = 16776760 fits in
    // 16777216 and one more channel does not. The row with beta alone in 3 channels passes because
    // its count is judged as mono: 22051 fits, though 3 * 22051 = 66153 would exceed the history.
    const Case cases[] = {
        {"host rule",
         At48k(Hamming),
         {},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Hamming,
         HostTaps(At48k(Hamming)),
         0.0f,
         1},
        {"host rule, Kaiser",
         At48k(Kaiser, 1),
         {W},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         961,
         QUENZEL_KAISER_BETA,
         1},
        {"beta with no window: Kaiser, the host's count",
         At48k(Rectangular),
         {B, 0, 5.0f},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         961,
         5.0f,
         0},
        {"beta with the Kaiser window",
         At48k(Kaiser),
         {W | B, 0, 5.0f},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         961,
         5.0f,
         0},
        {"beta with another window",
         At48k(Hann),
         {W | B, 0, 5.0f},
         QUENZEL_BAD_WINDOW,
         QUENZEL_FIELD_BETA,
         0,
         0,
         0.0f,
         0},
        {"beta alone, dF 20 in 3 channels: the mono count, beyond the host's history",
         Parameters(3, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 20.0f),
         {B, 0, 6.76f},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         22051,
         6.76f,
         0},
        {"beta alone where the host rule refuses dF",
         At48k(Rectangular, 1, 19.0f),
         {B, 0, 5.0f},
         QUENZEL_BAD_DF,
         QUENZEL_FIELD_DF,
         0,
         0,
         0.0f,
         0},
        {"beta alone, a mono count beyond the history",
         At48k(Rectangular, 1, 20.0f, 192000.0f),
         {B, 0, 5.0f},
         QUENZEL_TOO_LONG,
         QUENZEL_FIELD_DF,
         0,
         0,
         0.0f,
         0},
        {"beta beyond 80",
         At48k(Kaiser),
         {B, 0, 80.5f},
         QUENZEL_BAD_BETA,
         QUENZEL_FIELD_BETA,
         0,
         0,
         0.0f,
         0},
        {"attenuation 60 dB with 101 taps",
         At48k(Rectangular),
         {A | N, 101, 0.0f, 60.0},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         101,
         attenBeta60,
         0},
        {"a given count leaves dF unread",
         At48k(Rectangular, 1, 0.0f),
         {A | N, 101, 0.0f, 60.0},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         101,
         attenBeta60,
         0},
        {"attenuation and beta: beta wins",
         At48k(Rectangular),
         {A | B, 0, 3.0f, 60.0},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         351,
         3.0f,
         0},
        {"attenuation alone",
         At48k(Rectangular),
         {A, 0, 0.0f, 60.0},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         351,
         attenBeta60,
         0},
        {"attenuation with another window",
         At48k(Blackman),
         {W | A, 0, 0.0f, 60.0},
         QUENZEL_BAD_WINDOW,
         QUENZEL_FIELD_ATTENUATION,
         0,
         0,
         0.0f,
         0},
        {"attenuation below 8 dB",
         At48k(Rectangular),
         {A, 0, 0.0f, 7.9},
         QUENZEL_BAD_ATTENUATION,
         QUENZEL_FIELD_ATTENUATION,
         0,
         0,
         0.0f,
         0},
        {"attenuation not a number",
         At48k(Rectangular),
         {A, 0, 0.0f, std::nan("")},
         QUENZEL_BAD_ATTENUATION,
         QUENZEL_FIELD_ATTENUATION,
         0,
         0,
         0.0f,
         0},
        {"attenuation with dF 0",
         At48k(Rectangular, 1, 0.0f),
         {A, 0, 0.0f, 60.0},
         QUENZEL_BAD_DF,
         QUENZEL_FIELD_DF,
         0,
         0,
         0.0f,
         0},
        {"attenuation whose beta is beyond 80",
         At48k(Rectangular),
         {A, 0, 0.0f, 800.0},
         QUENZEL_BAD_BETA,
         QUENZEL_FIELD_ATTENUATION,
         0,
         0,
         0.0f,
         0},
        {"attenuation whose count is beyond the engine",
         At48k(Rectangular, 2, 20.0f),
         {A, 0, 0.0f, 400000.0, 0},
         QUENZEL_TOO_LONG,
         QUENZEL_FIELD_ATTENUATION,
         0,
         0,
         0.0f,
         0},
        {"a record check comes first",
         Parameters(1, Lowpass, Kaiser, 48000.0f, 1000.0f, 0, 0, 0),
         {A, 0, 0.0f, 60.0},
         QUENZEL_BAD_GAIN,
         QUENZEL_FIELD_GAIN,
         0,
         0,
         0.0f,
         0},
        {"taps alone keep the window",
         At48k(Hamming),
         {N, 201},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Hamming,
         201,
         0.0f,
         0},
        {"taps alone, Kaiser: the host's beta",
         At48k(Kaiser),
         {N, 201},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Kaiser,
         201,
         QUENZEL_KAISER_BETA,
         0},
        {"an even count",
         At48k(Hamming),
         {N, 200},
         QUENZEL_BAD_TAPS,
         QUENZEL_FIELD_TAP_COUNT,
         0,
         0,
         0.0f,
         0},
        {"host rule at the history's bound",
         At48k(Hamming, 65536 / 317),
         {},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Hamming,
         317,
         0.0f,
         1},
        {"host rule one channel beyond it",
         At48k(Hamming, 65536 / 317 + 1),
         {},
         QUENZEL_TOO_LONG,
         QUENZEL_FIELD_DF,
         0,
         0,
         0.0f,
         0},
        {"explicit at the engine's bound",
         At48k(Hamming, 16777216 / 1001),
         {N, 1001},
         QUENZEL_OK,
         QUENZEL_FIELD_NONE,
         Hamming,
         1001,
         0.0f,
         0},
        {"explicit one channel beyond it",
         At48k(Hamming, 16777216 / 1001 + 1),
         {N, 1001},
         QUENZEL_TOO_LONG,
         QUENZEL_FIELD_TAP_COUNT,
         0,
         0,
         0.0f,
         0},
        {"no channels",
         At48k(Hamming, 0),
         {N, 101},
         QUENZEL_BAD_CHANNELS,
         QUENZEL_FIELD_CHANNELS,
         0,
         0,
         0.0f,
         0},
        {"a phase that is neither",
         At48k(Hamming),
         {0, 0, 0.0f, 0.0, 2},
         QUENZEL_BAD_ARGUMENT,
         QUENZEL_FIELD_PHASE,
         0,
         0,
         0.0f,
         0},
        {"minimum phase beyond its count",
         At48k(Hamming),
         {N, 131073, 0.0f, 0.0, 1},
         QUENZEL_BAD_TAPS,
         QUENZEL_FIELD_PHASE,
         0,
         0,
         0.0f,
         0},
    };
    // Some rows break two rules at once and so fix the order of the checks. Gain 0 is reported
    // before dF 0. At 400000 dB both the count and the beta are out of range, and the length is
    // reported; at 800 dB the count fits, so the beta of about 87.2 is what gets refused, under
    // the attenuation's name because the caller gave no beta.
    for (const Case& c : cases) {
        const QuenzelDesignRequest r = Request(c.p, c.o);
        QuenzelDesign d{};
        // Starts as something other than NONE, so an accepted row passes only if the resolver
        // writes the field on success too.
        QuenzelField field = QUENZEL_FIELD_PHASE;
        EXPECT_EQ(quenzel_resolve(&r, &d, &field), c.status) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
        if (c.status != QUENZEL_OK) continue;
        EXPECT_EQ(d.window, c.window) << c.name;
        EXPECT_EQ(d.tap_count, c.taps) << c.name;
        EXPECT_EQ(d.beta, c.beta) << c.name;
        // Stays 1 when nothing or only the window is given; a count, a beta or an attenuation
        // turns it to 0, even where the count is still the host's 961.
        EXPECT_EQ(d.host_rule, c.hostRule) << c.name;
        // The accepted rows are all linear phase, whose delay is half the length: 961 taps give
        // 480 frames.
        EXPECT_EQ(d.latency, (c.taps - 1) / 2) << c.name;
    }
    QuenzelDesign d{};
    const QuenzelDesignRequest r = Request(At48k(Hamming), {});
    // Each null is paired with a valid other pointer, so the refusal can only come from that one.
    // The field pointer may be null.
    EXPECT_EQ(quenzel_resolve(nullptr, &d, nullptr), QUENZEL_BAD_ARGUMENT);
    EXPECT_EQ(quenzel_resolve(&r, nullptr, nullptr), QUENZEL_BAD_ARGUMENT);
}

// Takes ownership of the filter: the taps are copied out before it is freed. A null filter records
// a failure and gives an empty vector, since EXPECT_NE alone would carry on into the calls below.
std::vector<float> TapsOf(QuenzelFilter* f) {
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return {};
    const float* t = quenzel_filter_taps(f);
    std::vector<float> taps(t, t + quenzel_filter_tap_count(f));
    quenzel_filter_free(f);
    return taps;
}

std::vector<float> DesignedInto(const QuenzelDesignRequest& r, QuenzelDesign& d) {
    // A call with no array asks for the size. BAD_ARGUMENT is the expected answer, and the design
    // is still filled in, which is where the tap_count for the allocation comes from.
    EXPECT_EQ(quenzel_design_into(&r, nullptr, 0, &d, nullptr), QUENZEL_BAD_ARGUMENT);
    std::vector<float> taps(static_cast<std::size_t>(d.tap_count));
    EXPECT_EQ(quenzel_design_into(&r, taps.data(), d.tap_count, &d, nullptr), QUENZEL_OK);
    return taps;
}

// Compares bits, not values, so 0.0 and -0.0 differ. The sizes are compared first to keep memcmp
// from reading past the shorter vector.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(DesignInto, TheConstructorsKernelsWithoutAFilter) {
    const FilterParameters band =
        Parameters(2, Bandpass, Blackman, 44100.0f, 300.0f, 3400.0f, 0.5f, 250.0f);
    QuenzelDesign d{};
    EXPECT_TRUE(SameBits(DesignedInto(Request(band, {}), d),
                         TapsOf(quenzel_filter_create(&band, nullptr))));
    // quenzel_filter_create_designed takes the count and beta as arguments but the window from the
    // record, so it needs a Kaiser copy. The requests keep the Blackman record, which a beta or
    // attenuation without W overrides.
    FilterParameters kaiser = band;
    kaiser.WindowType = Kaiser;
    // Designed in a statement of its own because the comparison reads d.tap_count, and the order
    // in which function arguments are evaluated is unspecified.
    const std::vector<float> betaAlone = DesignedInto(Request(band, {B, 0, 9.5f}), d);
    EXPECT_TRUE(SameBits(
        betaAlone, TapsOf(quenzel_filter_create_designed(&kaiser, d.tap_count, 9.5f, nullptr))));
    EXPECT_TRUE(SameBits(DesignedInto(Request(band, {A | N, 301, 0.0f, 70.0}), d),
                         TapsOf(quenzel_filter_create_designed(
                             &kaiser, 301, static_cast<float>(0.1102 * (70.0 - 8.7)), nullptr))));

    const std::vector<float> linear = DesignedInto(Request(band, {N, 401}), d);
    // Must be the last design before the checks of d below: the linear one would leave a latency
    // of 200 there.
    const std::vector<float> minimum = DesignedInto(Request(band, {N, 401, 0.0f, 0.0, 1}), d);
    std::vector<float> expected(linear.size());
    ASSERT_EQ(quenzel_minimum_phase(linear.data(), 401, expected.data()), QUENZEL_OK);
    EXPECT_TRUE(SameBits(minimum, expected));
    EXPECT_EQ(d.latency, 0);
    EXPECT_EQ(d.phase, QUENZEL_MINIMUM_PHASE);

    // Too little room: the design is reported, the array left alone.
    std::vector<float> room(400, 7.0f);
    QuenzelField field = QUENZEL_FIELD_NONE;
    // Cleared because d already holds 401 taps from the designs above; the count checked below
    // must come from the refused call.
    d = {};
    const QuenzelDesignRequest r401 = Request(band, {N, 401});
    // The array is one tap short of the 401 needed, and its sevens would show even a partial
    // write.
    EXPECT_EQ(quenzel_design_into(&r401, room.data(), 400, &d, &field), QUENZEL_BAD_ARGUMENT);
    EXPECT_EQ(field, QUENZEL_FIELD_TAP_COUNT);
    EXPECT_EQ(d.tap_count, 401);
    EXPECT_EQ(room, std::vector<float>(400, 7.0f));
}

TEST(KaiserFormulas, ScipysFigures) {
    // scipy.signal.kaiserord(90, 200 / 24000) gives 1372 taps, made odd here.
    int32_t n = 0;
    double beta = 0.0;
    EXPECT_EQ(quenzel_kaiser_order(90.0, 200.0, 48000.0, &n, &beta), QUENZEL_OK);
    EXPECT_EQ(n, 1373);
    EXPECT_DOUBLE_EQ(beta, 0.1102 * (90.0 - 8.7));
    // Between 21 and 50 dB Kaiser's formula has a different form from the one above 50 dB; the 9
    // is 30 - 21. At 21 dB and below beta is 0.
    EXPECT_DOUBLE_EQ(quenzel_kaiser_beta(30.0), 0.5842 * std::pow(9.0, 0.4) + 0.07886 * 9.0);
    EXPECT_EQ(quenzel_kaiser_beta(21.0), 0.0);
    EXPECT_EQ(quenzel_kaiser_order(QUENZEL_MIN_ATTENUATION, 200.0, 48000.0, &n, nullptr),
              QUENZEL_OK);
    EXPECT_EQ(quenzel_kaiser_order(7.99, 200.0, 48000.0, nullptr, nullptr),
              QUENZEL_BAD_ATTENUATION);
    EXPECT_EQ(quenzel_kaiser_order(INFINITY, 200.0, 48000.0, nullptr, nullptr),
              QUENZEL_BAD_ATTENUATION);
    // The transition width may reach half the sample rate but not pass it: 24000 is accepted at
    // 48000, 24000.5 is not.
    EXPECT_EQ(quenzel_kaiser_order(60.0, 24000.5, 48000.0, nullptr, nullptr), QUENZEL_BAD_DF);
    EXPECT_EQ(quenzel_kaiser_order(60.0, 24000.0, 48000.0, &n, nullptr), QUENZEL_OK);
    // This order would be around 3e18 taps, far beyond int32_t, so it has to be refused and not
    // converted to a count.
    EXPECT_EQ(quenzel_kaiser_order(1e12, 1e-3, 48000.0, nullptr, nullptr), QUENZEL_TOO_LONG);
}

TEST(Names, StatusAndFieldIdentifiers) {
    EXPECT_STREQ(quenzel_status_name(QUENZEL_OK), "OK");
    EXPECT_STREQ(quenzel_status_name(QUENZEL_NOT_NORMALISABLE), "NOT_NORMALISABLE");
    EXPECT_STREQ(quenzel_status_name(QUENZEL_BAD_ATTENUATION), "BAD_ATTENUATION");
    // One past the last status has to give null. A status added after BAD_ATTENUATION would take
    // this value, so this line must then move on to the new last one; the same holds for the field
    // check at the end.
    EXPECT_EQ(quenzel_status_name(static_cast<QuenzelStatus>(QUENZEL_BAD_ATTENUATION + 1)),
              nullptr);
    EXPECT_STREQ(quenzel_field_name(QUENZEL_FIELD_NONE), "");
    EXPECT_STREQ(quenzel_field_name(QUENZEL_FIELD_TAP_COUNT), "tap_count");
    EXPECT_STREQ(quenzel_field_name(QUENZEL_FIELD_PHASE), "phase");
    EXPECT_EQ(quenzel_field_name(static_cast<QuenzelField>(QUENZEL_FIELD_PHASE + 1)), nullptr);
}

}  // namespace
}  // namespace quenzel
