// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One plugin instance's filter, for live use:
//   - a changed control set is designed off the audio thread, by the host's
//     worker or, where the host has none, by a thread the instance owns;
//   - the design is handed over lock-free, and the audio thread takes it
//     over between blocks, primed with the real input history;
//   - the output then crossfades linearly from the old kernel's output to
//     the new one's over CrossfadeSeconds (gain changes ramp the same way,
//     sample by sample), and from the end of the fade on it is the engine's
//     output for the new set, bit for bit;
//   - a refused set changes nothing audible: the last accepted one goes on.
// Process allocates nothing, takes no lock and makes no system call; it
// keeps the host's flush-to-zero and denormals-are-zero modes.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/filter_controls.h"
#include "common/input_ring.h"
#include "common/kernel_design.h"

namespace quenzel::plugin {

inline constexpr double CrossfadeSeconds = 0.02;

class LiveFilter {
public:
    enum class Designer { Host, Own };

    // Filtering `initial` (designed here) from the first block; nullptr when
    // memory runs out or the set is refused. With Designer::Own, starts the
    // instance's design thread. Allocates: for instantiation only.
    static LiveFilter* Create(int32_t channels, float sampleRate, Designer designer,
                              const FilterControls& initial) noexcept;
    static void Destroy(LiveFilter* filter) noexcept;

    // Off the audio thread (the host's worker, Designer::Host): designs
    // `controls` and hands the result over for the next block; frees
    // designs the audio thread has retired. One call at a time.
    void DesignForAudioThread(const FilterControls& controls) noexcept;

    // Audio thread, Designer::Own: asks the instance's thread for a design;
    // false when it is still busy with the last one (ask again later).
    bool RequestDesign(const FilterControls& controls) noexcept;

    // Audio thread: takes over a finished design, unless a crossfade is
    // still running (then at a later block), and filters `frames` frames
    // from one buffer per channel into another; an output may be its input.
    void Process(const float* const* inputs, float* const* outputs, std::size_t frames) noexcept;

    // Not real time (activation): a new stream, with `controls` in force at
    // once, without a crossfade. Waits for a design still under way.
    void Restart(const FilterControls& controls) noexcept;

    // The set in force was accepted (false while the last one given was refused).
    bool Valid() const noexcept { return valid_; }
    // Frames the output trails the input: the latest kernel's.
    int32_t Latency() const noexcept { return current_ != nullptr ? current_->latency : 0; }

private:
    LiveFilter(int32_t channels, float sampleRate) noexcept;
    ~LiveFilter();
    bool Allocated() const noexcept;
    void Adopt(KernelDesign* design) noexcept;
    bool Retire(KernelDesign* design) noexcept;
    void CollectRetired() noexcept;
    void Publish(const FilterControls& controls) noexcept;
    void DesignLoop() noexcept;
    void Run(const KernelDesign* design, std::size_t frames, float* out) noexcept;

    int32_t channels_;
    float sampleRate_;
    std::size_t fadeFrames_;
    InputRing input_;
    std::unique_ptr<float[]> prime_;  // the last frames of input, to prime a new kernel
    std::unique_ptr<float[]> chunkIn_, chunkOld_, chunkNew_;

    // Audio thread only.
    KernelDesign* current_ = nullptr;
    KernelDesign* fading_ = nullptr;  // the kernel faded out, while fadeDone_ < fadeFrames_
    std::size_t fadeDone_ = 0;
    bool valid_ = true;

    // Designer to audio thread: the newest design not yet taken over.
    std::atomic<KernelDesign*> ready_{nullptr};
    // The latency in force, for the design of a disabled, refused set.
    std::atomic<int32_t> latencyInForce_{0};
    // Audio thread to designer: designs to free, a single-producer,
    // single-consumer ring.
    static constexpr std::size_t RetiredCapacity = 8;
    KernelDesign* retired_[RetiredCapacity] = {};
    std::atomic<std::size_t> retiredWritten_{0}, retiredRead_{0};

    // The instance's own design thread and its mailbox.
    enum : int { Idle, Requested, Busy };
    std::atomic<int> mailbox_{Idle};
    FilterControls request_ = DefaultControls;
    std::atomic<bool> stop_{false};
    pthread_t thread_{};
    bool ownThread_ = false;
};

}  // namespace quenzel::plugin
