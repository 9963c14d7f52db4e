// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One plugin instance's filter, for live use:
//   - a changed control set is designed off the audio thread, by the
//     host's worker or, where the host has none, by a thread the instance
//     owns; that thread also primes the new kernel with the real input
//     history and keeps it up to date until the audio thread takes it
//     over, which then feeds it only the few frames since;
//   - the output then crossfades linearly from the old kernel's output to
//     the new one's over CrossfadeSeconds, the shorter-latency one delayed
//     to the longer latency so that the two are in step (no dip), and the
//     latency reported is the output's at every block; from the end of the
//     fade on it is the engine's output for the new set, bit for bit;
//   - a gain change scales the output at once, over one crossfade, and
//     the new design then fades in at that gain;
//   - a refused set passes the input through, delayed by the latency in
//     force;
//   - without a host worker, a change asked for at frame F comes in at the
//     first block from F + DesignAllowanceSeconds on, waiting for its
//     design if need be: the same render every time.
// Process allocates nothing and takes no lock; it computes with
// flush-to-zero and denormals-are-zero whatever the host's mode, and gives
// the host's mode back.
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
// Without a host worker: how long after the block that asks for it a
// design comes in, so that the instance's thread has it ready in real time.
inline constexpr double DesignAllowanceSeconds = 0.05;

class LiveFilter {
public:
    enum class Designer { Host, Own };

    // Filtering `initial` (designed here) from the first block; nullptr when
    // memory runs out or the set is refused. With Designer::Own, starts the
    // instance's design thread. Allocates: for instantiation only.
    static LiveFilter* Create(int32_t channels, float sampleRate, Designer designer,
                              const FilterControls& initial) noexcept;
    static void Destroy(LiveFilter* filter) noexcept;

    // Audio thread, Designer::Host: before scheduling a design, true when
    // none is under way (one at a time); then the stream frame to give it.
    bool BeginDesign() noexcept;
    // The host refused to schedule it.
    void CancelDesign() noexcept { inFlight_ = false; }
    int64_t Frame() const noexcept { return input_.written(); }

    // Off the audio thread (the host's worker, Designer::Host): designs
    // `controls`, asked for at stream frame `frame`, primes it and keeps it
    // up to date until the audio thread has taken it over (returning at
    // once when called from the audio thread's run itself); frees designs
    // the audio thread has retired. One call at a time.
    void DesignForAudioThread(const FilterControls& controls, int64_t frame) noexcept;

    // Audio thread, Designer::Own: asks the instance's thread for a design;
    // false while the last one is not yet taken over (ask again later).
    bool RequestDesign(const FilterControls& controls) noexcept;

    // Audio thread, before Process: the gain control's value, followed at
    // once over one crossfade. A host that never calls it hears each gain
    // change when the design with it fades in.
    void FollowGain(float gain) noexcept;

    // Audio thread: takes over a finished design when it is due and no
    // crossfade is running, and filters `frames` frames from one buffer per
    // channel into another; an output may be its input.
    void Process(const float* const* inputs, float* const* outputs, std::size_t frames) noexcept;

    // Not real time (activation): a new stream, with `controls` in force at
    // once, without a crossfade. Waits for a design still under way.
    void Restart(const FilterControls& controls) noexcept;

    // The set in force was accepted (false while the last one given was refused).
    bool Valid() const noexcept { return valid_; }
    // Frames the output trails the input in the last block (the longer of
    // the two kernels' during a fade).
    int32_t Latency() const noexcept { return current_->latency + currentDelay_; }

    // Marks the calling thread as inside the host's run of this instance,
    // so that a host worker called inline does not wait for the audio thread.
    class RunScope {
    public:
        explicit RunScope(LiveFilter* filter) noexcept;
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        LiveFilter* filter_;
    };

private:
    LiveFilter(int32_t channels, float sampleRate, Designer designer) noexcept;
    ~LiveFilter();
    bool Allocated() const noexcept;
    KernelDesign* Prepare(const FilterControls& controls, int64_t frame) noexcept;
    bool CatchUp(KernelDesign& design, int64_t to, float* in, float* out) noexcept;
    void Prime(KernelDesign& design, int64_t at, float* history) noexcept;
    void HandOver(KernelDesign* design, bool wait) noexcept;
    void TakeOver(int64_t at) noexcept;
    bool Retire(KernelDesign* design) noexcept;
    void CollectRetired() noexcept;
    void StopDesigners() noexcept;
    void DesignLoop() noexcept;
    void RunLane(KernelDesign& lane, int32_t delay, std::size_t frames, int64_t at,
                 float* out) noexcept;
    void ScaleLane(const KernelDesign& lane, std::size_t frames, float* out) const noexcept;

    int32_t channels_;
    float sampleRate_;
    Designer designer_;
    std::size_t fadeFrames_;
    int64_t allowanceFrames_;
    InputRing input_;
    std::unique_ptr<float[]> prime_;  // the last frames of input, to prime a new kernel
    std::unique_ptr<float[]> chunkIn_, chunkOld_, chunkNew_;

    // Audio thread only.
    KernelDesign* current_ = nullptr;
    int32_t currentDelay_ = 0;        // frames its output is delayed by, in step with a fade
    bool dropDelay_ = false;          // currentDelay_ ends before the next block
    KernelDesign* fading_ = nullptr;  // the kernel faded out, while fadeDone_ < fadeFrames_
    int32_t fadingDelay_ = 0;
    std::size_t fadeDone_ = 0;
    bool valid_ = true;
    bool inFlight_ = false;  // a design asked for and not yet taken over
    int64_t due_ = 0;        // Designer::Own: the frame it comes in at
    // The gain ramp: from gainFrom_ to gainTo_ over fadeFrames_ frames.
    float gainFrom_ = 1.0f, gainTo_ = 1.0f;
    std::size_t gainDone_ = 0;
    bool followGain_ = false;  // FollowGain has been called

    // Designer to audio thread: the design asked for, once prepared. The
    // designer may take it back for a moment to bring it up to date.
    std::atomic<KernelDesign*> ready_{nullptr};
    std::atomic<bool> failed_{false};  // it could not be made (memory)
    // The latency in force, for a refused set's pass-through.
    std::atomic<int32_t> latencyInForce_{0};
    std::atomic<bool> cancel_{false};  // designers: stop waiting (restart, destruction)
    std::atomic<int> handing_{0};      // designers bringing a design up to date
    // Audio thread to designer: designs to free, a single-producer,
    // single-consumer ring.
    static constexpr std::size_t RetiredCapacity = 8;
    KernelDesign* retired_[RetiredCapacity] = {};
    std::atomic<std::size_t> retiredWritten_{0}, retiredRead_{0};

    // The instance's own design thread and its mailbox.
    std::atomic<bool> requested_{false};
    std::atomic<bool> designing_{false};
    FilterControls request_ = DefaultControls;
    int64_t requestFrame_ = 0;
    std::atomic<bool> stop_{false};
    pthread_t thread_{};
    bool ownThread_ = false;
    // The audio thread, while it is inside the host's run.
    // (atomic: a worker on another thread reads it while a run writes it)
    std::atomic<pthread_t> runThread_{};
    std::atomic<bool> inRun_{false};
};

}  // namespace quenzel::plugin
