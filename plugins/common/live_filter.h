// One plugin instance's filter. Everything it can need is allocated when it
// is made, sized for the longest kernel its channel count allows, so that
// designing a new parameter set, switching to it and filtering allocate
// nothing, take no lock and make no system call.
//
// Two kernel slots: the current one filters while the spare one is designed
// (on a worker thread or in the audio callback). The switch happens between
// blocks; the new kernel's history is taken from a record of the input, so
// the output carries on without a gap, equal from the switch on to what the
// new set would have given on the whole stream.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/filter_controls.h"
#include "common/input_ring.h"
#include "design/float_array.h"

namespace quenzel::plugin {

class LiveFilter {
public:
    // Filtering the library's load-time set from the first block; nullptr
    // when memory runs out. Allocates: for instantiation only.
    static LiveFilter* Create(int32_t channels, float sampleRate) noexcept;
    static void Destroy(LiveFilter* filter) noexcept;

    // Designs `controls` into the spare slot. Runs on any one thread at a
    // time, alongside Process but never alongside another DesignSpare or
    // AdoptSpare. Returns nullptr when the library accepts the set, else its
    // message.
    const char* DesignSpare(const FilterControls& controls) noexcept;

    // Between blocks, on the audio thread: the last design takes over, if
    // there is one not yet adopted (true then). An accepted set starts
    // filtering from the recorded input; a rejected one passes blocks
    // unchanged, as the library's bypass does.
    bool AdoptSpare() noexcept;

    // Filters `frames` frames from one buffer per channel into another; an
    // output buffer may be its input.
    void Process(const float* const* inputs, float* const* outputs, std::size_t frames) noexcept;

    // A new stream: silence in the history and in the input record.
    void Reset() noexcept;

    bool Filtering() const noexcept { return !bypass_; }
    // Frames the output trails the input: (N - 1) / 2, 0 in bypass.
    int32_t Latency() const noexcept { return bypass_ ? 0 : (tapCount_[current_] - 1) / 2; }
    int32_t Channels() const noexcept { return channels_; }

private:
    LiveFilter(int32_t channels, float sampleRate) noexcept;
    bool Allocated() const noexcept;
    void FilterChunk(std::size_t frames) noexcept;

    int32_t channels_;
    float sampleRate_;
    std::size_t tapCapacity_;
    FloatArray taps_[2];
    int32_t tapCount_[2] = {0, 0};
    FloatArray window_;               // the designer's working space
    FloatArray history_;              // storage the current kernel's history moves through
    float* historyWindow_ = nullptr;  // its taps x channels input samples, in history_
    InputRing input_;
    FloatArray chunkIn_;   // one chunk of interleaved input
    FloatArray chunkOut_;  // and its output
    int current_ = 0;
    bool bypass_ = true;
    const char* spareVerdict_ = nullptr;
    // Set by DesignSpare after it has written the spare slot, taken by
    // AdoptSpare: orders the two threads without a lock.
    std::atomic<bool> spareReady_{false};
};

}  // namespace quenzel::plugin
