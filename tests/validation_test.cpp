// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Parameter validation: the order of the checks, their messages and bounds,
// what a rejected set leaves behind, and the cases the checks are hardened for.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "design/judge.h"
#include "test_support.h"

namespace quenzel {
namespace {

using testing::Parameters;

// Puts one table of parameter sets through two routes: the exported setter, whose verdict is read
// back from the global filterState, and the judge functions, which return theirs. A row edits one
// valid stereo bandpass and names the text it expects, so a row with several wrong fields shows
// which check comes first. The other tests follow what accepted, rejected and null sets do to the
// kernel, the history and the stored record. The setter's tests share filterState, so their
// fixture returns it to its load state first. The texts are compared whole: rewording one in the
// library means changing it here too.
const std::string Fc1Message =
    "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2";
const std::string Fc2Message =
    "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling "
    "Frequency /2";
const std::string DfMessage =
    "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling Frequency "
    "/2";
const std::string TypeMessage = "Wrong Filter type specified.";
const std::string FsMessage = "Wrong sampling frequency (Fs) specified.\n\nCONDITION: 0 < Fs";
const std::string GainMessage = "Wrong gain specified.\n\nCONDITION: 0 < Gain";
const std::string WindowMessage = "Wrong window type specified.";
const std::string ChannelsMessage =
    "Wrong number of channels specified.\n\nCONDITION: 0 < Channels";
// Marks success in the expected column. It is no library text: the test puts it in place of
// lastError when bypass is 0, because an accepted set leaves an earlier message standing there.
const std::string Accepted = "(accepted)";

// A valid stereo bandpass; each case changes a few fields.
FilterParameters Valid() {
    // Half of Fs is 24000, the upper bound that the edge rows for Fc1, Fc2 and dF step up to and
    // over. A bandpass is used so that the Fc2 check applies without a row having to change the
    // type.
    return Parameters(2, Bandpass, Hamming, 48000.0f, 1000.0f, 5000.0f, 1.0f, 500.0f);
}

struct ValidationCase {
    const char* name;
    // Edits the caller's copy of Valid() in place. A row may also replace the whole record when
    // few of the valid fields suit it.
    std::function<void(FilterParameters&)> change;
    // A copy made while Cases is initialised. Namespace-scope objects of one file are initialised
    // from top to bottom, so the message strings have to stay defined above the table.
    std::string expected;
};

// Every ordered comparison with NaN is false, so a check written as "reject when below or above"
// would let NaN through. The NaN rows hold the checks to the form "accept when inside".
const float Nan = std::nanf("");
const float Inf = INFINITY;

const ValidationCase Cases[] = {
    {"valid bandpass", [](FilterParameters&) {}, Accepted},
    // Check 1: 0 < Fc1 <= Fs/2.
    {"Fc1 zero", [](FilterParameters& p) { p.Fc1 = 0.0f; }, Fc1Message},
    {"Fc1 negative zero", [](FilterParameters& p) { p.Fc1 = -0.0f; }, Fc1Message},
    {"Fc1 a hundredth of a hertz",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         p.Fc1 = 0.01f;
     },
     Accepted},
    {"Fc1 so small the lowpass has no response",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         // The smallest positive float still satisfies 0 < Fc1, so check 1 passes. The set fails
         // later, when the designed kernel cannot be normalised, and hence with a different
         // message.
         p.Fc1 = FLT_TRUE_MIN;
     },
     UnnormalisableMessage},
    {"Fc1 exactly half of Fs",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         p.Fc1 = 24000.0f;
     },
     Accepted},
    {"Fc1 just above half",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         // One float step above the bound: floats near 24000 lie 1/512 apart, so this is
         // 24000.001953125. A comparison with any tolerance would accept it.
         p.Fc1 = std::nextafter(24000.0f, Inf);
     },
     Fc1Message},
    {"Fc1 NaN", [](FilterParameters& p) { p.Fc1 = Nan; }, Fc1Message},
    // Check 2 applies to FilterType 2 and up: 0 < Fc2 <= Fs/2, Fc1 <= Fc2.
    {"lowpass ignores Fc2",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         p.Fc2 = -5.0f;
     },
     Accepted},
    {"highpass ignores a NaN Fc2",
     [](FilterParameters& p) {
         p.FilterType = Highpass;
         p.Fc2 = Nan;
     },
     Accepted},
    {"Fc2 zero", [](FilterParameters& p) { p.Fc2 = 0.0f; }, Fc2Message},
    {"Fc2 exactly half of Fs", [](FilterParameters& p) { p.Fc2 = 24000.0f; }, Accepted},
    {"Fc2 above half", [](FilterParameters& p) { p.Fc2 = 24000.5f; }, Fc2Message},
    {"Fc1 above Fc2", [](FilterParameters& p) { p.Fc1 = 6000.0f; }, Fc2Message},
    {"Fc2 NaN", [](FilterParameters& p) { p.Fc2 = Nan; }, Fc2Message},
    {"bandstop with Fc1 = Fc2",
     [](FilterParameters& p) {
         p.FilterType = Bandstop;
         // Equal corners satisfy Fc1 <= Fc2, so the order check alone does not reject them. An
         // empty stop band still leaves a response to normalise, while the bandpass in the next
         // row is left with no band at all and is refused.
         p.Fc2 = p.Fc1;
     },
     Accepted},
    {"bandpass with Fc1 = Fc2 cannot be normalised", [](FilterParameters& p) { p.Fc2 = p.Fc1; },
     Fc2Message},
    {"type 4 with Fc2 zero meets check 2 first",
     [](FilterParameters& p) {
         p.FilterType = 4;
         // Check 2 has no upper limit on the type, so 4 is still examined for its Fc2, and that
         // fault is reported before the type itself is looked at in check 4.
         p.Fc2 = 0.0f;
     },
     Fc2Message},
    {"negative type skips check 2",
     [](FilterParameters& p) {
         p.FilterType = -1;
         p.Fc2 = 0.0f;
     },
     TypeMessage},
    // Check 3: 20 <= dF <= Fs/2.
    {"dF exactly 20", [](FilterParameters& p) { p.dF = 20.0f; }, Accepted},
    {"dF just below 20", [](FilterParameters& p) { p.dF = std::nextafter(20.0f, 0.0f); },
     DfMessage},
    {"dF exactly half of Fs", [](FilterParameters& p) { p.dF = 24000.0f; }, Accepted},
    {"dF above half", [](FilterParameters& p) { p.dF = 24001.0f; }, DfMessage},
    {"dF NaN", [](FilterParameters& p) { p.dF = Nan; }, DfMessage},
    {"dF infinite", [](FilterParameters& p) { p.dF = Inf; }, DfMessage},
    // Check 4: 0 <= FilterType <= 3, signed.
    {"type 4 with a valid Fc2", [](FilterParameters& p) { p.FilterType = 4; }, TypeMessage},
    {"type -1", [](FilterParameters& p) { p.FilterType = -1; }, TypeMessage},
    {"type INT_MIN", [](FilterParameters& p) { p.FilterType = INT_MIN; }, TypeMessage},
    {"type INT_MAX", [](FilterParameters& p) { p.FilterType = INT_MAX; }, TypeMessage},
    // Check 5: 0 < Fs, finite. Fs <= 0 or NaN leaves no Fc1 that passes check 1.
    {"Fs zero", [](FilterParameters& p) { p.Fs = 0.0f; }, Fc1Message},
    {"Fs negative", [](FilterParameters& p) { p.Fs = -48000.0f; }, Fc1Message},
    {"Fs NaN", [](FilterParameters& p) { p.Fs = Nan; }, Fc1Message},
    {"Fs minus infinity", [](FilterParameters& p) { p.Fs = -Inf; }, Fc1Message},
    {"Fs plus infinity", [](FilterParameters& p) { p.Fs = Inf; }, FsMessage},
    // Check 6: 0 < Gain, finite.
    {"Gain zero", [](FilterParameters& p) { p.Gain = 0.0f; }, GainMessage},
    {"Gain negative zero", [](FilterParameters& p) { p.Gain = -0.0f; }, GainMessage},
    {"Gain negative", [](FilterParameters& p) { p.Gain = -1.0f; }, GainMessage},
    {"Gain NaN", [](FilterParameters& p) { p.Gain = Nan; }, GainMessage},
    {"Gain infinite", [](FilterParameters& p) { p.Gain = Inf; }, GainMessage},
    {"Gain tiny", [](FilterParameters& p) { p.Gain = 1e-30f; }, Accepted},
    // Check 7: WindowType 0 … 4, compared unsigned.
    {"window 4", [](FilterParameters& p) { p.WindowType = Kaiser; }, Accepted},
    {"the first window code out of range",
     [](FilterParameters& p) { p.WindowType = QUENZEL_WINDOW_COUNT; }, WindowMessage},
    {"window -1", [](FilterParameters& p) { p.WindowType = -1; }, WindowMessage},
    {"window INT_MIN", [](FilterParameters& p) { p.WindowType = INT_MIN; }, WindowMessage},
    // Check 8: Channels >= 1.
    {"channels 0", [](FilterParameters& p) { p.Channels = 0; }, ChannelsMessage},
    {"channels -1", [](FilterParameters& p) { p.Channels = -1; }, ChannelsMessage},
    {"channels 0 and Fc1 0: first check wins",
     [](FilterParameters& p) {
         p.Channels = 0;
         p.Fc1 = 0.0f;
     },
     Fc1Message},
    {"every field wrong: Fc1 reported",
     [](FilterParameters& p) { p = Parameters(0, 9, 9, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); },
     Fc1Message},
    {"type, Fs and gain wrong: type reported",
     [](FilterParameters& p) {
         p.FilterType = 7;
         // Every finite frequency lies below half of an infinite Fs, so checks 1 to 3 pass. The
         // type is then met in check 4, ahead of Fs in check 5 and the gain in check 6.
         p.Fs = Inf;
         p.Gain = 0.0f;
     },
     TypeMessage},
    // Taps × Channels must fit the history: 22051 Kaiser taps at 44100 / 20.
    {"Kaiser 22051 taps, 2 channels fit",
     [](FilterParameters& p) {
         // Two channels need 22051 × 2 = 44102 samples of history and three need 66153. The
         // capacity lies between the two, so this row and the next enclose the bound.
         p = Parameters(2, Lowpass, Kaiser, 44100.0f, 1000.0f, 0.0f, 1.0f, 20.0f);
     },
     Accepted},
    {"Kaiser 22051 taps, 3 channels do not",
     [](FilterParameters& p) {
         p = Parameters(3, Lowpass, Kaiser, 44100.0f, 1000.0f, 0.0f, 1.0f, 20.0f);
     },
     HistoryBoundMessage},
    {"5 taps, a channel count whose product leaves 32 bits",
     [](FilterParameters& p) {
         p.FilterType = Lowpass;
         p.WindowType = Rectangular;
         p.dF = 24000.0f;
         // The true product is 5 × 2147483647 = 10737418235, more than 32 bits hold. The bound has
         // to be judged on that value, not on what a 32-bit multiplication leaves of it.
         p.Channels = INT_MAX;
     },
     HistoryBoundMessage},
    {"an estimate far beyond any integer",
     [](FilterParameters& p) {
         // Fs / dF is about 1.7e37 here. Converting a float that large to an integer is undefined
         // in C++, so the length has to be refused while it is still a floating-point number.
         p = Parameters(1, Lowpass, Kaiser, FLT_MAX, 1000.0f, 0.0f, 1.0f, 20.0f);
     },
     HistoryBoundMessage},
    // A kernel whose scaling overflows is not installed.
    {"highpass at Nyquist with a huge gain",
     [](FilterParameters& p) {
         // Each field passes its own check: Fc1 sits on the inclusive bound of 22050 and FLT_MAX
         // is a finite gain. The fault shows up only once the taps are scaled.
         p = Parameters(1, Highpass, Rectangular, 44100.0f, 22050.0f, 0.0f, FLT_MAX, 2000.0f);
     },
     UnnormalisableMessage},
};

class ValidationTest : public ::testing::Test {
protected:
    // filterState outlives a test, so without this the results would depend on the order in which
    // the tests run. The default-set and null-record tests also read the load-time values
    // directly.
    void SetUp() override { testing::ReloadLibrary(); }
};

TEST_F(ValidationTest, FirstFailedCheckInOrder) {
    for (const ValidationCase& c : Cases) {
        // Needed for each row, not just each test: after a rejected row an accepted one would
        // still show the old message and fail the "No Error" comparison below.
        testing::ReloadLibrary();
        FilterParameters p = Valid();
        c.change(p);
        fnFiltersSetParameters(&p);
        // bypass carries the verdict. lastError counts as one only when bypass is set.
        const bool accepted = filterState.bypass == 0;
        EXPECT_EQ(accepted ? Accepted : std::string(filterState.lastError), c.expected) << c.name;
        if (accepted) {
            EXPECT_STREQ(filterState.lastError, "No Error") << c.name;
            EXPECT_EQ(filterState.tapCount, static_cast<int32_t>(filterState.coefficients.size()));
        }
        FilterParameters stored{};
        fnFiltersGetParameters(&stored);
        // Compared as bytes, because == would call a stored NaN different from itself and would
        // not notice -0 turned into +0. Rejected records are held to this as well.
        EXPECT_EQ(std::memcmp(&stored, &p, sizeof p), 0)
            << c.name << ": the record given is stored";
    }
}

TEST_F(ValidationTest, RejectedSetKeepsKernelAndHistory) {
    const FilterParameters good = Valid();
    fnFiltersSetParameters(&good);
    // Fills the history with real samples first. With a silent history, a rejected set that
    // wrongly cleared it would go unnoticed.
    std::vector<float> block = testing::MixedSignal(1000, 7);
    fnApplyFilterCallback(block.data(), static_cast<uint32_t>(block.size() * sizeof(float)));

    const std::vector<float> kernel = testing::Copy(filterState.coefficients);
    const int32_t taps = filterState.tapCount;
    const std::vector<float> history(filterState.history, filterState.history + HistoryCapacity);

    FilterParameters bad = good;
    bad.Gain = -1.0f;
    // Five channels would be valid, so the gain alone causes the rejection. The different count
    // makes the new record easy to tell from the set whose kernel stays installed.
    bad.Channels = 5;
    fnFiltersSetParameters(&bad);
    EXPECT_EQ(filterState.bypass, 1);
    EXPECT_EQ(std::string(filterState.lastError), GainMessage);
    EXPECT_EQ(filterState.tapCount, taps);
    EXPECT_TRUE(testing::SameBits(filterState.coefficients, kernel));

    // In bypass every byte of the block and of the history stays as it was,
    // a trailing partial sample included.
    std::vector<float> next = testing::MixedSignal(777, 8, true);
    const std::vector<float> before = next;
    // 777 × 4 - 1 = 3107 bytes: 776 whole samples and three bytes of another.
    fnApplyFilterCallback(next.data(), static_cast<uint32_t>(next.size() * sizeof(float) - 1));
    EXPECT_TRUE(testing::SameBits(next, before));
    EXPECT_EQ(std::memcmp(filterState.history, history.data(), history.size() * sizeof(float)), 0);

    FilterParameters stored{};
    fnFiltersGetParameters(&stored);
    EXPECT_EQ(std::memcmp(&stored, &bad, sizeof bad), 0);
}

TEST_F(ValidationTest, AcceptedAfterRejectedResumesFromSilence) {
    FilterParameters bad = Valid();
    bad.WindowType = 9;
    fnFiltersSetParameters(&bad);
    ASSERT_EQ(filterState.bypass, 1);

    // Leave something in the history for the rebuild to clear.
    for (float& v : testing::HostHistory()) v = 0.25f;

    const FilterParameters good =
        Parameters(3, Highpass, Blackman, 44100.0f, 2000.0f, 0.0f, 2.0f, 1000.0f);
    fnFiltersSetParameters(&good);
    EXPECT_EQ(filterState.bypass, 0);
    EXPECT_EQ(std::string(filterState.lastError), WindowMessage)
        << "an accepted set leaves lastError";
    EXPECT_EQ(filterState.tapCount, 243);
    // Taps × channels, 729 samples: the stretch of history the new kernel reads, and so the part
    // that has to be silent.
    const std::size_t span = 243u * 3u;
    for (std::size_t i = 0; i < span; ++i)
        ASSERT_EQ(testing::Bits(filterState.history[i]), 0u) << i;

    // 729 + 30 samples make 253 frames of three channels, ten more than the kernel has taps.
    std::vector<float> impulse(span + 30, 0.0f);
    impulse[0] = 1.0f;
    fnApplyFilterCallback(impulse.data(), static_cast<uint32_t>(impulse.size() * sizeof(float)));
    // The impulse is in channel 0, so the first sample of frame k is tap k times one plus products
    // with silence. Any 0.25 left in the history would be added to it and break the equality.
    for (std::size_t k = 0; k < 243; ++k)
        ASSERT_EQ(impulse[k * 3], filterState.coefficients[k]) << k;
}

TEST_F(ValidationTest, DefaultSetRebuildsTheLoadTimeKernel) {
    // Taken before any set is given, so this is the kernel from the fixture's reload. The same
    // parameters sent through the setter then have to give the same bits.
    const std::vector<float> atLoad = testing::Copy(filterState.coefficients);
    ASSERT_EQ(atLoad.size(), 45u);
    const FilterParameters defaults = DefaultParameters();
    fnFiltersSetParameters(&defaults);
    EXPECT_EQ(filterState.bypass, 0);
    EXPECT_TRUE(testing::SameBits(filterState.coefficients, atLoad));
}

TEST_F(ValidationTest, NullRecordIsIgnored) {
    const FilterParameters before = filterState.parameters;
    fnFiltersSetParameters(nullptr);
    fnFiltersGetParameters(nullptr);
    EXPECT_EQ(std::memcmp(&before, &filterState.parameters, sizeof before), 0);
    EXPECT_EQ(filterState.bypass, 0);
    EXPECT_STREQ(filterState.lastError, "No Error");
}

// Designing into caller storage (a plugin's audio thread) is the same judge:
// every case gets the same verdict, and an accepted one the same taps.
TEST(JudgeParametersInto, SameVerdictAndTapsAsTheAllocatingJudge) {
    // A kernel that passes the history bound has at most HistoryCapacity taps, so with buffers of
    // this size no row is refused for lack of room and the two verdicts can be compared directly.
    std::vector<float> taps(HistoryCapacity), window(HistoryCapacity);
    const KernelStorage storage{taps.data(), window.data(), taps.size()};
    for (const ValidationCase& c : Cases) {
        FilterParameters p = Valid();
        c.change(p);
        const Verdict verdict = JudgeParameters(p);
        // A value no design can give, so the check below shows that a refused call leaves the
        // count alone.
        int32_t N = -1;
        const QuenzelStatus status = JudgeParametersInto(p, storage, &N);
        ASSERT_EQ(status == QUENZEL_OK, verdict.accepted()) << c.name;
        if (status != QUENZEL_OK) {
            EXPECT_EQ(status, verdict.status) << c.name;
            EXPECT_EQ(N, -1) << c.name;
            continue;
        }
        ASSERT_EQ(static_cast<std::size_t>(N), verdict.kernel.size()) << c.name;
        // Only the first N taps are compared. The buffer is reused from row to row, and beyond N
        // it may still hold a longer kernel of an earlier row.
        EXPECT_TRUE(
            testing::SameBits({taps.data(), verdict.kernel.size()}, testing::Copy(verdict.kernel)))
            << c.name;
    }
}

TEST(JudgeParametersInto, RefusesAKernelLongerThanTheStorage) {
    const FilterParameters p =
        Parameters(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f);
    std::vector<float> taps(45), window(45);
    int32_t N = 0;
    EXPECT_EQ(JudgeParametersInto(p, {taps.data(), window.data(), 45}, &N), QUENZEL_OK);
    EXPECT_EQ(N, 45);
    // Cleared so that the 45 from the exact fit cannot pass for a result of the call with room for
    // 44.
    N = 0;
    EXPECT_EQ(JudgeParametersInto(p, {taps.data(), window.data(), 44}, &N), QUENZEL_TOO_LONG);
    EXPECT_EQ(N, 0);
}

}  // namespace
}  // namespace quenzel
