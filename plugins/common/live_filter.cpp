// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/live_filter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "common/set_filter.h"

namespace quenzel::plugin {
namespace {

// Host buffers are gathered into interleaved chunks of this many frames.
constexpr std::size_t ChunkFrames = 1024;

// How often the instance's own design thread looks for a request: a change
// waits this long at most before its design starts.
constexpr auto PollInterval = std::chrono::milliseconds(2);

std::size_t RingFrames(int32_t) {
    // Every kernel a set can give has this many taps at most.
    return static_cast<std::size_t>(MaxKernelTaps);
}

}  // namespace

LiveFilter::LiveFilter(int32_t channels, float sampleRate) noexcept
    : channels_(channels),
      sampleRate_(sampleRate),
      fadeFrames_(std::max<std::size_t>(
          1, static_cast<std::size_t>(
                 std::lround(CrossfadeSeconds * static_cast<double>(sampleRate))))),
      input_(RingFrames(channels), static_cast<std::size_t>(channels)) {
    const auto C = static_cast<std::size_t>(channels);
    prime_.reset(new (std::nothrow) float[RingFrames(channels) * C]);
    chunkIn_.reset(new (std::nothrow) float[ChunkFrames * C]);
    chunkOld_.reset(new (std::nothrow) float[ChunkFrames * C]);
    chunkNew_.reset(new (std::nothrow) float[ChunkFrames * C]);
}

LiveFilter::~LiveFilter() {
    stop_.store(true, std::memory_order_relaxed);
    if (ownThread_) pthread_join(thread_, nullptr);
    FreeKernel(current_);
    FreeKernel(fading_);
    FreeKernel(ready_.exchange(nullptr));
    CollectRetired();
}

bool LiveFilter::Allocated() const noexcept {
    return !input_.empty() && prime_ && chunkIn_ && chunkOld_ && chunkNew_;
}

LiveFilter* LiveFilter::Create(int32_t channels, float sampleRate, Designer designer,
                               const FilterControls& initial) noexcept {
    if (channels < 1 || channels > QUENZEL_HISTORY_CAPACITY) return nullptr;
    auto* filter = new (std::nothrow) LiveFilter(channels, sampleRate);
    if (filter == nullptr) return nullptr;
    filter->current_ = DesignKernel(initial, channels, sampleRate, 0);
    if (!filter->Allocated() || filter->current_ == nullptr || filter->current_->refused) {
        delete filter;
        return nullptr;
    }
    filter->latencyInForce_.store(filter->current_->latency);
    if (designer == Designer::Own) {
        // pthread_create rather than std::thread, which reports failure by throwing.
        const auto loop = [](void* self) -> void* {
            static_cast<LiveFilter*>(self)->DesignLoop();
            return nullptr;
        };
        if (pthread_create(&filter->thread_, nullptr, loop, filter) != 0) {
            delete filter;
            return nullptr;
        }
        filter->ownThread_ = true;
    }
    return filter;
}

void LiveFilter::Destroy(LiveFilter* filter) noexcept {
    delete filter;
}

void LiveFilter::DesignForAudioThread(const FilterControls& controls) noexcept {
    CollectRetired();
    Publish(controls);
}

void LiveFilter::Publish(const FilterControls& controls) noexcept {
    KernelDesign* design = DesignKernel(controls, channels_, sampleRate_,
                                        latencyInForce_.load(std::memory_order_relaxed));
    if (design == nullptr) return;  // out of memory: the set in force stays
    // A design the audio thread has not taken yet is superseded.
    FreeKernel(ready_.exchange(design, std::memory_order_acq_rel));
}

bool LiveFilter::RequestDesign(const FilterControls& controls) noexcept {
    if (mailbox_.load(std::memory_order_acquire) != Idle) return false;
    request_ = controls;
    mailbox_.store(Requested, std::memory_order_release);
    return true;
}

void LiveFilter::DesignLoop() noexcept {
    while (!stop_.load(std::memory_order_relaxed)) {
        if (mailbox_.load(std::memory_order_acquire) == Requested) {
            mailbox_.store(Busy, std::memory_order_relaxed);
            Publish(request_);
            mailbox_.store(Idle, std::memory_order_release);
        }
        CollectRetired();
        std::this_thread::sleep_for(PollInterval);
    }
}

bool LiveFilter::Retire(KernelDesign* design) noexcept {
    const std::size_t w = retiredWritten_.load(std::memory_order_relaxed);
    if (w - retiredRead_.load(std::memory_order_acquire) == RetiredCapacity) return false;
    retired_[w % RetiredCapacity] = design;
    retiredWritten_.store(w + 1, std::memory_order_release);
    return true;
}

void LiveFilter::CollectRetired() noexcept {
    std::size_t r = retiredRead_.load(std::memory_order_relaxed);
    const std::size_t w = retiredWritten_.load(std::memory_order_acquire);
    for (; r != w; ++r) FreeKernel(retired_[r % RetiredCapacity]);
    retiredRead_.store(r, std::memory_order_release);
}

void LiveFilter::Adopt(KernelDesign* design) noexcept {
    if (design->refused) {
        // Nothing audible changes: the set in force goes on.
        valid_ = false;
        Retire(design);
        return;
    }
    if (design->filter != nullptr) {
        const auto frames = static_cast<std::size_t>(quenzel_filter_tap_count(design->filter));
        input_.CopyLast(frames, prime_.get());
        quenzel_filter_prime(design->filter, prime_.get(), frames);
    }
    fading_ = current_;
    fadeDone_ = 0;
    current_ = design;
    valid_ = true;
    latencyInForce_.store(design->latency, std::memory_order_relaxed);
}

void LiveFilter::Run(const KernelDesign* design, std::size_t frames, float* out) noexcept {
    const std::size_t n = frames * static_cast<std::size_t>(channels_);
    if (design->filter != nullptr)
        quenzel_filter_process(design->filter, chunkIn_.get(), out, frames);
    else
        std::memset(out, 0, n * sizeof(float));  // gain 0
}

void LiveFilter::Process(const float* const* inputs, float* const* outputs,
                         std::size_t frames) noexcept {
    // Room for the two designs a takeover and its fade's end retire.
    if (fading_ == nullptr && ready_.load(std::memory_order_relaxed) != nullptr &&
        retiredWritten_.load(std::memory_order_relaxed) -
                retiredRead_.load(std::memory_order_acquire) + 2 <=
            RetiredCapacity) {
        KernelDesign* design = ready_.exchange(nullptr, std::memory_order_acq_rel);
        if (design != nullptr) Adopt(design);
    }
    const auto C = static_cast<std::size_t>(channels_);
    float* in = chunkIn_.get();
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(frames - done, ChunkFrames);
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) in[f * C + c] = inputs[c][done + f];
        float* result = chunkNew_.get();
        Run(current_, n, result);
        if (fading_ != nullptr) {
            float* old = chunkOld_.get();
            Run(fading_, n, old);
            const std::size_t fadeFrames = std::min(n, fadeFrames_ - fadeDone_);
            const auto F = static_cast<float>(fadeFrames_);
            for (std::size_t f = 0; f < fadeFrames; ++f) {
                // The new kernel's share, (k + 1) / F at the fade's k-th
                // frame, rises linearly to exactly 1 at its last.
                const float g = static_cast<float>(fadeDone_ + f + 1) / F;
                for (std::size_t c = 0; c < C; ++c) {
                    float& y = result[f * C + c];
                    y = old[f * C + c] * (1.0f - g) + y * g;
                }
            }
            fadeDone_ += fadeFrames;
            if (fadeDone_ == fadeFrames_) {
                // Room was made for it before the takeover.
                Retire(fading_);
                fading_ = nullptr;
            }
        }
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) outputs[c][done + f] = result[f * C + c];
        input_.Write(in, n);
        done += n;
    }
}

void LiveFilter::Restart(const FilterControls& controls) noexcept {
    while (mailbox_.load(std::memory_order_acquire) != Idle)
        std::this_thread::sleep_for(PollInterval);
    Publish(controls);
    input_.Clear();
    if (fading_ != nullptr) {
        FreeKernel(fading_);
        fading_ = nullptr;
    }
    KernelDesign* design = ready_.exchange(nullptr, std::memory_order_acq_rel);
    if (design == nullptr) return;
    if (design->refused) {
        valid_ = false;
        FreeKernel(design);
    } else {
        FreeKernel(current_);
        current_ = design;
        valid_ = true;
        latencyInForce_.store(design->latency, std::memory_order_relaxed);
    }
    if (current_->filter != nullptr) quenzel_filter_reset(current_->filter);
}

}  // namespace quenzel::plugin
