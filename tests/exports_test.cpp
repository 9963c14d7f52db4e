// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The load-time state, the two small exports, and what the library does with
// memory: nothing allocated per block, and allocation failures kept inside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "design/judge.h"
#include "quenzel_engine.h"
#include "test_support.h"

// The library allocates with calloc and malloc; the link routes every call
// to them in this program through __wrap_calloc and __wrap_malloc (see
// tests/CMakeLists.txt), which reach the same counter as operator new.
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);

namespace {

// Every allocation counted, and made to fail on request.
long allocations = 0;
long failAfter = -1;  // allocations still allowed before one fails; -1: never fail

bool AllocationAllowed() {
    if (failAfter == 0) return false;
    if (failAfter > 0) --failAfter;
    ++allocations;
    return true;
}

void* CountedAllocation(std::size_t size) {
    if (!AllocationAllowed()) throw std::bad_alloc();
    if (void* p = __real_malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

extern "C" void* __wrap_malloc(std::size_t size) {
    return AllocationAllowed() ? __real_malloc(size) : nullptr;
}
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    return AllocationAllowed() ? __real_calloc(count, size) : nullptr;
}

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
// The library asks for memory without exceptions; these must reach the same
// counter (a sanitizer runtime would otherwise serve them itself).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quenzel {
namespace {

using testing::Parameters;

// Taken during static initialisation, before anything in this program could
// have run the load-time initialisation.
struct StateBeforeLoad {
    bool zero = true;
    StateBeforeLoad() {
        const FilterState& s = filterState;
        zero = s.lastError == nullptr && s.tapCount == 0 && s.bypass == 0 && s.coefficients.empty();
        const auto* bytes = reinterpret_cast<const unsigned char*>(&s.parameters);
        for (std::size_t i = 0; i < sizeof s.parameters; ++i) zero = zero && bytes[i] == 0;
        zero = zero && s.history == s.historyStorage;
        for (const float v : std::span<const float>(s.historyStorage, s.historyStorageCapacity))
            zero = zero && testing::Bits(v) == 0;
    }
} const stateBeforeLoad;

static_assert(noexcept(fnApplyFilterCallback(nullptr, 0)));
static_assert(noexcept(fnFiltersSetParameters(nullptr)));
static_assert(noexcept(fnFiltersGetParameters(nullptr)));
static_assert(noexcept(fnFiltersSendCommand()));

TEST(LoadTimeState, AllZeroBeforeTheInitialisation) {
    EXPECT_TRUE(stateBeforeLoad.zero);
}

TEST(LoadTimeState, DefaultLowpassInPlace) {
    // Leave traces of a previous configuration, as a reload must not care.
    for (float& v : testing::HostHistory()) v = 1.0f;
    InitialiseFilterState();
    FilterParameters p{};
    fnFiltersGetParameters(&p);
    const FilterParameters expected =
        Parameters(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f);
    EXPECT_EQ(std::memcmp(&p, &expected, sizeof p), 0);
    EXPECT_EQ(filterState.tapCount, 45);
    EXPECT_EQ(filterState.coefficients.size(), 45u);
    EXPECT_EQ(filterState.bypass, 0);
    EXPECT_STREQ(filterState.lastError, "No Error");
    for (int i = 0; i < 45; ++i) EXPECT_EQ(filterState.history[i], 0.0f) << i;
}

TEST(SendCommand, ReturnsZeroAndChangesNothing) {
    InitialiseFilterState();
    const FilterParameters bad =
        Parameters(1, Lowpass, Hann, 44100.0f, 3000.0f, 0.0f, -1.0f, 2000.0f);
    fnFiltersSetParameters(&bad);
    const FilterParameters parameters = filterState.parameters;
    const char* lastError = filterState.lastError;
    const std::vector<float> coefficients = testing::Copy(filterState.coefficients);
    const std::vector<float> history(filterState.history, filterState.history + HistoryCapacity);

    EXPECT_EQ(fnFiltersSendCommand(), 0);

    EXPECT_EQ(std::memcmp(&parameters, &filterState.parameters, sizeof parameters), 0);
    EXPECT_EQ(lastError, filterState.lastError);
    EXPECT_EQ(filterState.bypass, 1);
    EXPECT_TRUE(testing::SameBits(coefficients, filterState.coefficients));
    EXPECT_EQ(std::memcmp(history.data(), filterState.history, history.size() * sizeof(float)), 0);
}

TEST(PerBlockPath, AllocatesNothing) {
    InitialiseFilterState();
    const FilterParameters p =
        Parameters(6, Bandpass, Kaiser, 48000.0f, 300.0f, 3000.0f, 1.0f, 100.0f);
    fnFiltersSetParameters(&p);
    ASSERT_EQ(filterState.bypass, 0) << filterState.lastError;
    std::vector<float> block(100000, 0.5f);
    const long before = allocations;
    for (const std::size_t S : {0u, 1u, 7u, 5000u, 65664u, 100000u, 3u})
        fnApplyFilterCallback(block.data(), static_cast<uint32_t>(S * sizeof(float)));
    EXPECT_EQ(allocations, before);
}

TEST(OutOfMemory, DesignFailureKeepsTheOldKernel) {
    InitialiseFilterState();
    const std::vector<float> kernel = testing::Copy(filterState.coefficients);
    const FilterParameters p =
        Parameters(2, Highpass, Kaiser, 44100.0f, 5000.0f, 0.0f, 1.0f, 300.0f);
    // The designer needs two arrays: fail the first and then the second.
    for (const long allowed : {0L, 1L}) {
        failAfter = allowed;
        fnFiltersSetParameters(&p);
        failAfter = -1;
        EXPECT_EQ(filterState.bypass, 1) << allowed;
        EXPECT_EQ(std::string(filterState.lastError), OutOfMemoryMessage);
        EXPECT_TRUE(testing::SameBits(filterState.coefficients, kernel));
        EXPECT_EQ(filterState.tapCount, 45);
        EXPECT_EQ(std::memcmp(&filterState.parameters, &p, sizeof p), 0);
    }
    fnFiltersSetParameters(&p);
    EXPECT_EQ(filterState.bypass, 0) << "memory back, the same set is accepted";
}

TEST(OutOfMemory, AtLoadTheFilterStartsInBypass) {
    failAfter = 0;
    InitialiseFilterState();
    failAfter = -1;
    EXPECT_EQ(filterState.bypass, 1);
    EXPECT_EQ(std::string(filterState.lastError), OutOfMemoryMessage);
    std::vector<float> block(64, 0.25f);
    fnApplyFilterCallback(block.data(), 64 * sizeof(float));
    for (const float v : block) EXPECT_EQ(v, 0.25f);
    InitialiseFilterState();
    EXPECT_EQ(filterState.bypass, 0);
}

// Each allocation of a new engine filter failing in turn: the design's, the
// record's and the history storage's. Every failure is
// reported as such and leaves nothing behind (ASan and valgrind see leaks).
TEST(OutOfMemory, EngineFilterFailsWholeAtEachAllocation) {
    const FilterParameters p =
        Parameters(2, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f);
    const float taps[] = {0.25f, 0.5f, 0.25f};
    const auto fromSet = [&](const char** m) { return quenzel_filter_new(&p, m); };
    const auto fromTaps = [&](const char** m) {
        return quenzel_filter_new_with_taps(taps, 3, 2, m);
    };
    const std::function<QuenzelFilter*(const char**)> makers[] = {fromSet, fromTaps};
    for (const auto& make : makers) {
        long failures = 0;
        for (long allowed = 0; allowed < 16; ++allowed) {
            const char* message = nullptr;
            failAfter = allowed;
            QuenzelFilter* filter = make(&message);
            failAfter = -1;
            if (filter != nullptr) {
                EXPECT_STREQ(message, NoErrorMessage);
                quenzel_filter_free(filter);
                break;
            }
            ++failures;
            EXPECT_EQ(std::string(message), OutOfMemoryMessage) << allowed;
        }
        EXPECT_GE(failures, 3) << "the taps, the record and the history storage";
    }
}

}  // namespace
}  // namespace quenzel
