// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A whole host session: any sequence of calls, every block checked bit for bit.
//
// Input layout (bytes are read in order; a missing byte reads as 0):
//   byte 0            kernel path: 0 dispatched, 1 reference, 2 SSE2, 3 AVX2
//   then operations, each one opcode byte followed by its operands:
//   op % 8 = 0, 1     set a designed record from 7 bytes (see DecodeCompact):
//                     channels, type and window, Fs, Fc1, Fc2, dF, Gain
//            2        set a raw record: the next 32 bytes as they stand
//            3, 4, 5  filter a block: shape byte, 16-bit count (little-endian),
//                     4-byte seed (see DecodeBlock); sample bytes come from
//                     the input where the data mode asks for them
//            6        fnFiltersGetParameters
//            7        fnFiltersSendCommand
//
// The fuzzer keeps its own model of the stream (fuzz_support.h): every
// accepted record restarts it from silence with the installed kernel, every
// block is filtered by it too, and the library's output, trailing bytes and
// history must agree with it exactly. Blocks run from 0 bytes to past twice
// 65664 samples, at any byte length and any 4-byte alignment, so the history
// window's moves and wraps, in-place blocks and the vector tails are all
// reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace quenzel;
using namespace quenzel::fuzz;

// One 65536-sample host block and a little more: the long blocks, around
// this size and past twice it, fill and wrap the history storage.
constexpr std::size_t LongBlockBytes = 4u * 65664u;

// Multiply-adds of library and model together allowed per input, so that one
// input stays well under a second even with the sanitizers.
constexpr uint64_t WorkBudget = uint64_t{1} << 24;

struct Session {
    StreamModel model;
    FilterParameters lastGiven = DefaultParameters();
    uint64_t work = 0;

    Session() { model.Restart(filterState.coefficients, filterState.parameters.Channels); }

    void Set(const FilterParameters& record) {
        fnFiltersSetParameters(&record);
        lastGiven = record;
        if (filterState.bypass == 0)
            model.Restart(filterState.coefficients, filterState.parameters.Channels);
        // Accepted: cleared history; refused: the history as it was.
        RequireHistoryMatches(model);
    }

    void GetParameters() {
        FilterParameters reported;
        std::memset(&reported, 0x5A, sizeof reported);
        fnFiltersGetParameters(&reported);
        Require(std::memcmp(&reported, &lastGiven, sizeof reported) == 0,
                "fnFiltersGetParameters does not hand back the record given last");
    }

    void SendCommand() {
        const int32_t bypass = filterState.bypass;
        const int32_t taps = filterState.tapCount;
        const char* lastError = filterState.lastError;
        Require(fnFiltersSendCommand() == 0, "fnFiltersSendCommand did not return 0");
        Require(bypass == filterState.bypass && taps == filterState.tapCount &&
                    lastError == filterState.lastError,
                "fnFiltersSendCommand changed the state");
        RequireHistoryMatches(model);
    }

    // Shape byte: bits 0-2 length class, bits 3-4 alignment in samples,
    // bits 5-6 where the samples come from, bit 7 with bits 0-2 all set a
    // null address.
    void FilterBlock(Input& in) {
        const uint8_t shape = in.Byte();
        const uint16_t count = in.U16();
        const uint32_t seed = in.U32();
        std::size_t length;
        switch (shape % 8) {
        case 0:
        case 1: length = count % 67u; break;  // 0 to 16 samples, ragged ends
        case 2:
        case 3: length = count % 1024u; break;
        case 4:
        case 5: length = count; break;  // up to 16 Ki samples
        case 6: length = LongBlockBytes - 2048u + count % 4096u; break;
        default: length = 2u * LongBlockBytes - 2048u + count % 4096u; break;
        }
        const bool nullAddress = (shape & 0x87u) == 0x87u;
        const bool filtering = filterState.bypass == 0 && !nullAddress;
        if (filtering) {
            // Beyond the budget, blocks shrink to what is left of it.
            const uint64_t perSample = 2u * model.taps();
            const uint64_t left = work < WorkBudget ? WorkBudget - work : 0;
            if (uint64_t{length / 4u} * perSample > left)
                length = static_cast<std::size_t>(left / perSample) * 4u + length % 4u;
            work += uint64_t{length / 4u} * perSample;
        }
        if (nullAddress) {
            fnApplyFilterCallback(nullptr, static_cast<uint32_t>(length));
            RequireHistoryMatches(model);
            return;
        }

        const std::size_t S = length / 4u;
        const std::size_t offset = 4u * ((shape >> 3) % 4u);
        // The allocation ends where the block ends, so one byte further is
        // an ASan report; the offset moves the start off 16-byte alignment.
        std::unique_ptr<uint8_t[]> storage(new uint8_t[std::max<std::size_t>(offset + length, 1)]);
        uint8_t* block = storage.get() + offset;
        FillSamples(in, (shape >> 5) % 4u, seed, block, length);
        float* x = reinterpret_cast<float*>(block);
        const std::vector<uint8_t> input(block, block + length);

        std::vector<float> expected(S);
        if (filtering) model.Filter(x, S, expected.data());
        // Whatever FP mode the host runs in, the outputs are those of the
        // model, computed in the default mode.
        WithHostMxcsr(HostMxcsr(seed >> 24),
                      [&] { fnApplyFilterCallback(x, static_cast<uint32_t>(length)); });

        if (!filtering) {
            Require(SameBytes(block, input.data(), length), "a bypassed block changed");
        } else {
            const std::size_t j = FirstMismatch(x, expected.data(), S);
            Require(j == S, "output differs from the model", static_cast<long long>(j),
                    static_cast<long long>(S));
            Require(SameBytes(block + 4u * S, input.data() + 4u * S, length % 4u),
                    "the bytes after the last whole sample changed");
        }
        RequireHistoryMatches(model);
    }

    // Mode 0: raw float bits from the input (NaN, infinities, subnormals),
    // repeated when the input runs short. Mode 1: input bytes as small
    // integers / 64. Mode 2: modest generated values. Mode 3: an impulse.
    QUENZEL_FUZZ_PLAIN_LOOP static void FillSamples(Input& in, unsigned mode, uint32_t seed,
                                                    uint8_t* block, std::size_t length) {
        SampleGenerator gen(seed);
        const std::size_t S = length / 4u;
        float* x = reinterpret_cast<float*>(block);
        switch (mode) {
        case 0: {
            const std::size_t got = in.Take(block, std::min<std::size_t>(4u * S, 4096u));
            for (std::size_t i = got; i < 4u * S; ++i) block[i] = got > 0 ? block[i % got] : 0;
            break;
        }
        case 1: {
            uint8_t bytes[256];
            const std::size_t got = in.Take(bytes, std::min<std::size_t>(S, sizeof bytes));
            for (std::size_t j = 0; j < S; ++j)
                x[j] = got > 0 ? static_cast<float>(static_cast<int8_t>(bytes[j % got])) / 64.0f
                               : 0.0f;
            break;
        }
        case 2:
            for (std::size_t j = 0; j < S; ++j) x[j] = gen.Modest();
            break;
        default:
            for (std::size_t j = 0; j < S; ++j) x[j] = 0.0f;
            if (S > 0) x[seed % S] = 1.0f;
            break;
        }
        for (std::size_t i = 4u * S; i < length; ++i) block[i] = static_cast<uint8_t>(gen.Next());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LoadLibraryAfresh();
    Input in(data, size);
    ChooseKernelPath(in);

    Session session;
    while (!in.Empty()) {
        switch (in.Byte() % 8u) {
        case 0:
        case 1: session.Set(DecodeCompact(in)); break;
        case 2: {
            uint8_t raw[sizeof(FilterParameters)] = {};
            in.Take(raw, sizeof raw);
            FilterParameters record;
            std::memcpy(&record, raw, sizeof record);
            session.Set(record);
            break;
        }
        case 3:
        case 4:
        case 5: session.FilterBlock(in); break;
        case 6: session.GetParameters(); break;
        default: session.SendCommand(); break;
        }
    }
    ResetConvolvePath();
    return 0;
}
