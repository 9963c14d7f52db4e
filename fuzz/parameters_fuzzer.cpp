// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Parameter records against fnFiltersSetParameters.
//
// The input is a sequence of whole 32-byte FilterParameters records (a
// trailing partial record is ignored). Each one is handed to
// fnFiltersSetParameters under a host FP mode, and then a short block of
// modest samples, drawn from a generator seeded by the record, is filtered.
// After every record:
//   - fnFiltersGetParameters hands back the record byte for byte;
//   - the verdict matches the checks as documented (order and message), and
//     a kernel that would not fit the history is refused;
//   - a refused record changes neither kernel nor history, and the next block
//     passes through byte for byte with the history untouched;
//   - an accepted one installs an odd kernel of the estimated length, all
//     finite, clears exactly taps × Channels history samples, and filters the
//     block bit for bit as the model does, with finite output whenever the
//     kernel's absolute sum keeps it in range;
//   - the caller's MXCSR comes back unchanged from every call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "design/judge.h"
#include "fuzz_support.h"

namespace {

using namespace quenzel;
using namespace quenzel::fuzz;

const char* const Fc1Message =
    "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2";
const char* const Fc2Message =
    "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling "
    "Frequency /2";
const char* const DfMessage =
    "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling Frequency "
    "/2";
const char* const TypeMessage = "Wrong Filter type specified.";
const char* const FsMessage = "Wrong sampling frequency (Fs) specified.\n\nCONDITION: 0 < Fs";
const char* const GainMessage = "Wrong gain specified.\n\nCONDITION: 0 < Gain";
const char* const WindowMessage = "Wrong window type specified.";
const char* const ChannelsMessage =
    "Wrong number of channels specified.\n\nCONDITION: 0 < Channels";

// The first of the eight checks the record fails, in their order, or nullptr.
// Every float test is written so that a NaN fails it; an infinite Fs or Gain
// is refused as well.
const char* ExpectedCheckFailure(const FilterParameters& p) {
    const float half = p.Fs * 0.5f;
    if (!(p.Fc1 > 0.0f && p.Fc1 <= half)) return Fc1Message;
    if (p.FilterType >= 2) {
        // A bandpass needs a band; a bandstop with Fc1 = Fc2 is a plain gain.
        const bool ordered = p.FilterType == 2 ? p.Fc1 < p.Fc2 : p.Fc1 <= p.Fc2;
        if (!(p.Fc2 > 0.0f && p.Fc2 <= half && ordered)) return Fc2Message;
    }
    if (!(p.dF >= 20.0f && p.dF <= half)) return DfMessage;
    if (p.FilterType < 0 || p.FilterType >= QUENZEL_TYPE_COUNT) return TypeMessage;
    if (!(p.Fs > 0.0f && p.Fs <= 3.40282347e38f)) return FsMessage;
    if (!(p.Gain > 0.0f && p.Gain <= 3.40282347e38f)) return GainMessage;
    if (static_cast<uint32_t>(p.WindowType) >= uint32_t{QUENZEL_WINDOW_COUNT}) return WindowMessage;
    if (p.Channels < 1) return ChannelsMessage;
    return nullptr;
}

// The tap count of a record that passed the checks: TapFactor / (dF / Fs)
// + 0.5 in single precision, truncated, made odd. False when taps × Channels
// exceed the history.
bool FitsHistory(const FilterParameters& p, int32_t& taps) {
    static constexpr float Factor[] = {3.3f, 3.1f, 5.5f, 2.0f, 10.0f};
    static_assert(std::size(Factor) == QUENZEL_WINDOW_COUNT, "a factor for every window");
    const float ratio = p.dF / p.Fs;
    const float estimate = Factor[p.WindowType] / ratio + 0.5f;
    if (!(estimate < 65537.0f)) return false;
    taps = static_cast<int32_t>(estimate);
    if (taps % 2 == 0) ++taps;
    return int64_t{taps} * p.Channels <= HistoryCapacity;
}

struct Snapshot {
    const char* lastError;
    int32_t tapCount;
    int32_t bypass;
    std::vector<float> coefficients;
    // The whole storage the history window moves through, and where it was.
    std::vector<float> storage = std::vector<float>(filterState.historyStorageCapacity);
    const float* window = nullptr;

    void Take() {
        lastError = filterState.lastError;
        tapCount = filterState.tapCount;
        bypass = filterState.bypass;
        coefficients.assign(filterState.coefficients.begin(), filterState.coefficients.end());
        std::memcpy(storage.data(), filterState.historyStorage, storage.size() * sizeof(float));
        window = filterState.history;
    }

    bool KernelUnchanged() const {
        return filterState.tapCount == tapCount &&
               filterState.coefficients.size() == coefficients.size() &&
               SameBytes(filterState.coefficients.data(), coefficients.data(),
                         coefficients.size() * sizeof(float));
    }

    // Nothing moved and no sample of the storage changed from `from` on.
    bool HistoryUnchanged(std::size_t from = 0) const {
        return std::memcmp(filterState.historyStorage + from, storage.data() + from,
                           (storage.size() - from) * sizeof(float)) == 0;
    }
};

void CheckRefused(const Snapshot& before, const char* expected) {
    Require(filterState.bypass == 1, "a refused record left bypass off");
    if (expected != nullptr)
        Require(
            filterState.lastError != nullptr && std::strcmp(filterState.lastError, expected) == 0,
            "a refused record stored the wrong message");
    Require(before.KernelUnchanged(), "a refused record changed the kernel");
    Require(before.HistoryUnchanged() && filterState.history == before.window,
            "a refused record changed the history");
}

void CheckAccepted(const Snapshot& before, const FilterParameters& p, int32_t taps) {
    const FloatArray& h = filterState.coefficients;
    Require(filterState.lastError == before.lastError, "an accepted record changed lastError");
    Require(filterState.tapCount == taps && h.size() == static_cast<std::size_t>(taps),
            "the kernel length is not the estimate", filterState.tapCount, taps);
    for (const float v : h) Require(std::isfinite(v), "an installed coefficient is not finite");
    const std::size_t span = static_cast<std::size_t>(taps) * static_cast<std::size_t>(p.Channels);
    Require(filterState.history == filterState.historyStorage,
            "a rebuild left the history window moved");
    for (std::size_t i = 0; i < span; ++i)
        Require(Bits(filterState.history[i]) == 0u, "the history was not cleared",
                static_cast<long long>(i));
    Require(before.HistoryUnchanged(span), "the clear went past taps x Channels samples");
}

// One short block through the filter: passed through when refused, filtered
// exactly as the model does when accepted.
void FilterShortBlock(SampleGenerator& gen, bool accepted, const Snapshot& before) {
    const std::size_t S = gen.Next() % 257u;
    const std::size_t length = 4u * S + gen.Next() % 4u;
    // Exactly `length` bytes, so a touch past the block is an ASan report.
    std::unique_ptr<uint8_t[]> block(new uint8_t[length > 0 ? length : 1]);
    float* x = reinterpret_cast<float*>(block.get());
    for (std::size_t j = 0; j < S; ++j) x[j] = gen.Modest();
    for (std::size_t i = 4u * S; i < length; ++i) block[i] = static_cast<uint8_t>(gen.Next());
    const std::vector<uint8_t> input(block.get(), block.get() + length);

    StreamModel model;
    std::vector<float> expected(S);
    if (accepted) {
        model.Restart(filterState.coefficients, filterState.parameters.Channels);
        model.Filter(x, S, expected.data());
    }

    WithHostMxcsr(HostMxcsr(gen.Next()),
                  [&] { fnApplyFilterCallback(x, static_cast<uint32_t>(length)); });

    if (!accepted) {
        Require(SameBytes(block.get(), input.data(), length), "a bypassed block changed");
        Require(before.HistoryUnchanged() && filterState.history == before.window,
                "a bypassed block changed the history");
        return;
    }
    double absoluteSum = 0.0;
    for (const float v : filterState.coefficients) absoluteSum += std::fabs(static_cast<double>(v));
    const bool boundedOutput = absoluteSum < 3.0e38;
    for (std::size_t j = 0; j < S; ++j) {
        Require(SameOutput(x[j], expected[j]), "output differs from the model",
                static_cast<long long>(j), static_cast<long long>(S));
        if (boundedOutput) Require(std::isfinite(x[j]), "finite input gave a non-finite output");
    }
    Require(SameBytes(block.get() + 4u * S, input.data() + 4u * S, length - 4u * S),
            "the bytes after the last whole sample changed");
    RequireHistoryMatches(model);
}

// Null addresses are ignored and change nothing.
void CheckNullAddresses() {
    const FilterState& s = filterState;
    const FilterParameters stored = s.parameters;
    const int32_t bypass = s.bypass;
    const char* lastError = s.lastError;
    fnFiltersSetParameters(nullptr);
    fnFiltersGetParameters(nullptr);
    fnApplyFilterCallback(nullptr, 64);
    Require(std::memcmp(&stored, &s.parameters, sizeof stored) == 0 && bypass == s.bypass &&
                lastError == s.lastError,
            "a null address changed the state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LoadLibraryAfresh();
    static Snapshot before;
    const std::size_t records = size / sizeof(FilterParameters);
    for (std::size_t i = 0; i < records; ++i) {
        const uint8_t* bytes = data + i * sizeof(FilterParameters);
        FilterParameters record;
        std::memcpy(&record, bytes, sizeof record);
        SampleGenerator gen(HashBytes(bytes, sizeof record, i));
        const auto paths = KernelPaths();
        if (!ForceConvolvePath(paths[gen.Next() % paths.size()].path)) ResetConvolvePath();

        before.Take();
        WithHostMxcsr(HostMxcsr(gen.Next()), [&] { fnFiltersSetParameters(&record); });
        Require(std::memcmp(&record, bytes, sizeof record) == 0, "the host's record was written");

        FilterParameters reported;
        std::memset(&reported, 0xA5, sizeof reported);
        fnFiltersGetParameters(&reported);
        Require(std::memcmp(&reported, bytes, sizeof reported) == 0,
                "fnFiltersGetParameters does not hand back the record just given");

        const char* expected = ExpectedCheckFailure(record);
        int32_t taps = 0;
        if (expected == nullptr && !FitsHistory(record, taps)) expected = HistoryBoundMessage;
        const bool accepted = filterState.bypass == 0;
        if (expected != nullptr) {
            Require(!accepted, "a record the checks refuse was accepted");
            CheckRefused(before, expected);
        } else if (!accepted) {
            // The one refusal left for a record that passes every check: the
            // designed kernel is not finite (the gain scaling overflowed).
            Require(filterState.lastError == UnnormalisableMessage,
                    "a valid record was refused for another reason");
            CheckRefused(before, nullptr);
        } else {
            CheckAccepted(before, record, taps);
        }
        FilterShortBlock(gen, accepted, before);
    }
    CheckNullAddresses();
    return 0;
}
