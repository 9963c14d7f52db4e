// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// libFuzzer target: the engine's C interface, driven as a program with many
// filters drives it. Each input is a sequence of operations on four slots:
//
//   op % 6 = 0   new from a designed record (DecodeCompact): the verdict and
//                the kernel must be those fnFiltersSetParameters gives
//   op % 6 = 1   new from the caller's taps: 1 byte N-1 (mod 64), 1 byte C-1
//                (mod 8); the taps come from the sample generator
//   op % 6 = 2   process: 2 bytes frame count, 1 byte (in place?, FP mode);
//                outputs and history against the model
//   op % 6 = 3   reset
//   op % 6 = 4   prime with 2 bytes of frame count
//   op % 6 = 5   free
//
// The first byte picks the kernel path (0: dispatched, k: path table entry k).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "quenzel_engine.h"

namespace {

using namespace quenzel;
using namespace quenzel::fuzz;

constexpr uint64_t WorkBudget = uint64_t{1} << 24;

struct Slot {
    QuenzelFilter* filter = nullptr;
    StreamModel model;
    int32_t channels = 0;
};

struct Sessions {
    Slot slots[4];
    uint64_t work = 0;
    SampleGenerator gen{1};

    ~Sessions() {
        for (Slot& s : slots) quenzel_filter_free(s.filter);
    }

    void Install(Slot& s, QuenzelFilter* f) {
        quenzel_filter_free(s.filter);
        s.filter = f;
        s.channels = quenzel_filter_channels(f);
        s.model.Restart(quenzel_filter_taps(f),
                        static_cast<std::size_t>(quenzel_filter_tap_count(f)), s.channels);
    }

    void NewFromSet(Slot& s, const FilterParameters& p) {
        const char* message = nullptr;
        QuenzelFilter* f = quenzel_filter_new(&p, &message);
        fnFiltersSetParameters(&p);
        const bool hostAccepted = filterState.bypass == 0;
        Require((f != nullptr) == hostAccepted, "engine and host disagree on a set");
        if (f == nullptr) {
            Require(message == filterState.lastError, "engine and host give different messages");
            return;
        }
        Require(static_cast<std::size_t>(quenzel_filter_tap_count(f)) ==
                        filterState.coefficients.size() &&
                    SameBytes(quenzel_filter_taps(f), filterState.coefficients.data(),
                              filterState.coefficients.size() * sizeof(float)),
                "the engine's kernel is not the host's");
        Require(quenzel_filter_latency(f) == (quenzel_filter_tap_count(f) - 1) / 2, "latency");
        Install(s, f);
    }

    void NewFromTaps(Slot& s, int32_t N, int32_t C) {
        std::vector<float> taps(static_cast<std::size_t>(N));
        for (float& t : taps) t = gen.Modest();
        QuenzelFilter* f = quenzel_filter_new_with_taps(taps.data(), N, C, nullptr);
        Require(f != nullptr, "valid taps were refused", N, C);
        Require(SameBytes(quenzel_filter_taps(f), taps.data(), taps.size() * sizeof(float)),
                "taps not copied");
        Install(s, f);
    }

    void Process(Slot& s, std::size_t frames, uint8_t how) {
        if (s.filter == nullptr) {
            quenzel_filter_process(nullptr, nullptr, nullptr, frames);
            return;
        }
        const auto C = static_cast<std::size_t>(s.channels);
        const std::size_t S = frames * C;
        const uint64_t cost = uint64_t{S} * s.model.taps() * 2u;
        if (work + cost > WorkBudget) return;
        work += cost;
        std::vector<float> input(S), expected(S), output(S + 1, -3.0f);
        for (float& v : input) v = (gen.Next() % 64 == 0) ? FromBits(gen.Next()) : gen.Modest();
        s.model.Filter(input.data(), S, expected.data());
        const bool inPlace = (how & 1) != 0;
        if (inPlace && S > 0) std::memcpy(output.data(), input.data(), S * sizeof(float));
        WithHostMxcsr(HostMxcsr(how >> 1), [&] {
            quenzel_filter_process(s.filter, inPlace ? output.data() : input.data(), output.data(),
                                   frames);
        });
        const std::size_t at = FirstMismatch(output.data(), expected.data(), S);
        Require(at == S, "an output differs from the plain loop", static_cast<long long>(at),
                static_cast<long long>(S));
        Require(Bits(output[S]) == Bits(-3.0f), "wrote past the block");
    }

    void Prime(Slot& s, std::size_t frames) {
        if (s.filter == nullptr) return;
        std::vector<float> input(frames * static_cast<std::size_t>(s.channels));
        for (float& v : input) v = gen.Modest();
        quenzel_filter_prime(s.filter, input.data(), frames);
        s.model.Prime(input.data(), input.size());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LoadLibraryAfresh();
    Input in(data, size);
    ChooseKernelPath(in);
    {
        Sessions sessions;
        sessions.gen = SampleGenerator(HashBytes(data, size));
        while (!in.Empty()) {
            const uint8_t op = in.Byte();
            Slot& slot = sessions.slots[(op / 6) % 4];
            switch (op % 6) {
            case 0: sessions.NewFromSet(slot, DecodeCompact(in)); break;
            case 1: {
                const int32_t N = 1 + in.Byte() % 64;
                const int32_t C = 1 + in.Byte() % 8;
                sessions.NewFromTaps(slot, N, C);
                break;
            }
            case 2: {
                const std::size_t frames = in.U16() % 9000u;
                sessions.Process(slot, frames, in.Byte());
                break;
            }
            case 3:
                quenzel_filter_reset(slot.filter);
                if (slot.filter != nullptr) slot.model.Prime(nullptr, 0);
                break;
            case 4: sessions.Prime(slot, in.U16() % 5000u); break;
            default:
                quenzel_filter_free(slot.filter);
                slot.filter = nullptr;
                break;
            }
        }
    }
    ResetConvolvePath();
    return 0;
}
