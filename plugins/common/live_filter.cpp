// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/live_filter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "common/denormal_flush.h"
#include "common/set_filter.h"

namespace quenzel::plugin {
namespace {

// Host buffers are gathered into interleaved chunks of this many frames.
constexpr std::size_t ChunkFrames = 1024;

// How often the instance's own design thread looks for a request.
constexpr auto PollInterval = std::chrono::milliseconds(1);
// How often a designer brings a prepared design up to date, so that the
// audio thread has only a few frames to feed it when it takes it over.
constexpr auto RefreshInterval = std::chrono::microseconds(250);
// A stream that has not moved for this long has stopped: its design is
// left for the audio thread to bring up to date.
constexpr auto StalledAfter = std::chrono::milliseconds(100);

// The input kept: a new kernel's history, the delay that aligns it in a
// fade, and slack for a designer that runs late.
std::size_t RingFrames() {
    return 4 * static_cast<std::size_t>(MaxKernelTaps);
}

// A kernel that starts with the stream has output silence before it, as
// far back as any delay reaches.
constexpr int64_t StreamStart = INT64_MIN / 2;

}  // namespace

LiveFilter::RunScope::RunScope(LiveFilter* filter) noexcept : filter_(filter) {
    filter->runThread_.store(pthread_self(), std::memory_order_relaxed);
    filter->inRun_.store(true, std::memory_order_release);
}

LiveFilter::RunScope::~RunScope() {
    filter_->inRun_.store(false, std::memory_order_release);
}

LiveFilter::LiveFilter(int32_t channels, float sampleRate, Designer designer) noexcept
    : channels_(channels),
      sampleRate_(sampleRate),
      designer_(designer),
      fadeFrames_(std::max<std::size_t>(
          1, static_cast<std::size_t>(
                 std::lround(CrossfadeSeconds * static_cast<double>(sampleRate))))),
      allowanceFrames_(std::lround(DesignAllowanceSeconds * static_cast<double>(sampleRate))),
      input_(RingFrames(), static_cast<std::size_t>(channels)) {
    const auto C = static_cast<std::size_t>(channels);
    prime_.reset(new (std::nothrow) float[static_cast<std::size_t>(MaxKernelFrames(channels)) * C]);
    chunkIn_.reset(new (std::nothrow) float[ChunkFrames * C]);
    chunkOld_.reset(new (std::nothrow) float[ChunkFrames * C]);
    chunkNew_.reset(new (std::nothrow) float[ChunkFrames * C]);
}

LiveFilter::~LiveFilter() {
    StopDesigners();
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
    auto* filter = new (std::nothrow) LiveFilter(channels, sampleRate, designer);
    if (filter == nullptr) return nullptr;
    filter->current_ = DesignKernel(initial, channels, sampleRate, 0, ChunkFrames);
    if (!filter->Allocated() || filter->current_ == nullptr || filter->current_->refused) {
        delete filter;
        return nullptr;
    }
    filter->latencyInForce_.store(filter->current_->latency);
    filter->current_->outputsFrom = StreamStart;
    filter->gainFrom_ = filter->gainTo_ = initial.gain;
    filter->gainDone_ = filter->fadeFrames_;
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

// ---- Designers -------------------------------------------------------------

void LiveFilter::Prime(KernelDesign& d, int64_t at, float* history) noexcept {
    const auto taps = static_cast<std::size_t>(quenzel_filter_tap_count(d.filter));
    // When the input before `at` is no longer kept: from now on, still
    // d.lead frames early for the fade's delay (which the record holds).
    for (;; at = input_.written() - d.lead) {
        if (input_.Copy(at - static_cast<int64_t>(taps - 1), taps - 1, history)) break;
    }
    quenzel_filter_prime(d.filter, history, taps - 1);
    d.position = at;
    d.outputsFrom = at;
    d.outputs->StartAt(at);
}

bool LiveFilter::CatchUp(KernelDesign& d, int64_t to, float* in, float* out) noexcept {
    while (d.position < to) {
        const auto n = static_cast<std::size_t>(
            std::min<int64_t>(to - d.position, static_cast<int64_t>(ChunkFrames)));
        if (!input_.Copy(d.position, n, in)) return false;
        quenzel_filter_process(d.filter, in, out, n);
        d.outputs->Write(out, n);
        d.position += static_cast<int64_t>(n);
    }
    return true;
}

KernelDesign* LiveFilter::Prepare(const FilterControls& controls, int64_t frame) noexcept {
    const int32_t inForce = latencyInForce_.load(std::memory_order_relaxed);
    KernelDesign* d = DesignKernel(controls, channels_, sampleRate_, inForce, ChunkFrames);
    if (d == nullptr) return nullptr;
    DenormalFlush flush;
    // A shorter latency is delayed to the one in force during the fade: the
    // kernel starts that much earlier, so that its output is there.
    d->lead = std::max(0, inForce - d->latency);
    Prime(*d, frame - d->lead, d->scratchIn.get());
    while (!CatchUp(*d, input_.written(), d->scratchIn.get(), d->scratchOut.get()))
        Prime(*d, input_.written() - d->lead, d->scratchIn.get());  // far behind: from now on
    return d;
}

void LiveFilter::HandOver(KernelDesign* d, bool wait) noexcept {
    if (d == nullptr) {
        failed_.store(true, std::memory_order_release);
        return;
    }
    handing_.fetch_add(1, std::memory_order_acq_rel);
    ready_.store(d, std::memory_order_release);
    // Until the audio thread takes it over, bring it up to date now and
    // then: it then feeds it only the frames since the last time.
    int64_t seen = input_.written();
    auto moved = std::chrono::steady_clock::now();
    while (wait && !cancel_.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(RefreshInterval);
        KernelDesign* back = ready_.exchange(nullptr, std::memory_order_acq_rel);
        if (back == nullptr) break;  // taken over
        const int64_t now = input_.written();
        {
            DenormalFlush flush;
            if (!CatchUp(*back, now, back->scratchIn.get(), back->scratchOut.get()))
                Prime(*back, now - back->lead, back->scratchIn.get());
        }
        ready_.store(back, std::memory_order_release);
        const auto t = std::chrono::steady_clock::now();
        if (now != seen) {
            seen = now;
            moved = t;
        } else if (t - moved > StalledAfter) {
            break;
        }
    }
    handing_.fetch_sub(1, std::memory_order_acq_rel);
}

void LiveFilter::DesignForAudioThread(const FilterControls& controls, int64_t frame) noexcept {
    CollectRetired();
    // Called from within run (an inline worker), it must not wait for the
    // audio thread, which is this one.
    const bool inline_ =
        inRun_.load(std::memory_order_acquire) &&
        pthread_equal(runThread_.load(std::memory_order_relaxed), pthread_self()) != 0;
    HandOver(Prepare(controls, frame), !inline_);
}

bool LiveFilter::BeginDesign() noexcept {
    if (inFlight_) return false;
    inFlight_ = true;
    return true;
}

bool LiveFilter::RequestDesign(const FilterControls& controls) noexcept {
    if (inFlight_) return false;
    request_ = controls;
    requestFrame_ = input_.written();
    due_ = requestFrame_ + allowanceFrames_;
    inFlight_ = true;
    requested_.store(true, std::memory_order_release);
    return true;
}

void LiveFilter::DesignLoop() noexcept {
    while (!stop_.load(std::memory_order_relaxed)) {
        // Busy before the request is taken, so that StopDesigners, which
        // reads them in the other order, never sees neither.
        if (requested_.load()) {
            designing_.store(true);
            if (requested_.exchange(false)) {
                const FilterControls controls = request_;
                HandOver(Prepare(controls, requestFrame_), true);
            }
            designing_.store(false);
        }
        CollectRetired();
        std::this_thread::sleep_for(PollInterval);
    }
}

void LiveFilter::StopDesigners() noexcept {
    cancel_.store(true, std::memory_order_release);
    while (requested_.load() || designing_.load() || handing_.load() != 0)
        std::this_thread::sleep_for(PollInterval);
    cancel_.store(false, std::memory_order_release);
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

// ---- Audio thread -----------------------------------------------------------

void LiveFilter::FollowGain(float gain) noexcept {
    followGain_ = true;
    if (!(gain >= 0.0f && std::isfinite(gain)) || gain == gainTo_) return;
    // From wherever the ramp is now.
    const float t = static_cast<float>(gainDone_) / static_cast<float>(fadeFrames_);
    gainFrom_ = gainDone_ >= fadeFrames_ ? gainTo_ : gainFrom_ + (gainTo_ - gainFrom_) * t;
    gainTo_ = gain;
    gainDone_ = 0;
}

void LiveFilter::TakeOver(int64_t at) noexcept {
    if (!inFlight_) return;
    if (failed_.exchange(false, std::memory_order_acq_rel)) {
        inFlight_ = false;  // out of memory: the set in force stays
        return;
    }
    // Room for the design the fade's end retires.
    if (retiredWritten_.load(std::memory_order_relaxed) -
            retiredRead_.load(std::memory_order_acquire) >=
        RetiredCapacity)
        return;
    const bool due = designer_ == Designer::Own;
    if (due && at < due_) return;
    KernelDesign* d = ready_.load(std::memory_order_acquire);
    // Without a host worker the render must not depend on the designer's
    // speed: at its frame, the design is waited for.
    while (d == nullptr && due) {
        if (failed_.exchange(false, std::memory_order_acq_rel)) {
            inFlight_ = false;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        d = ready_.load(std::memory_order_acquire);
    }
    if (d == nullptr) return;
    // A longer latency delays the current kernel's output by the
    // difference: its own output since then must be at hand.
    const int32_t rise = d->latency - current_->latency;
    if (rise > 0 && at - rise < current_->outputsFrom) return;
    d = ready_.exchange(nullptr, std::memory_order_acq_rel);
    while (d == nullptr && due) {  // the designer has it for a moment
        std::this_thread::yield();
        d = ready_.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (d == nullptr) return;
    if (!CatchUp(*d, at, chunkIn_.get(), chunkNew_.get())) {
        // The designer fell further behind than the input kept: from the
        // frames its delay in the fade needs on.
        Prime(*d, at - d->lead, prime_.get());
        CatchUp(*d, at, chunkIn_.get(), chunkNew_.get());
    }
    const int32_t fadeLatency = std::max(current_->latency, d->latency);
    fading_ = current_;
    fadingDelay_ = fadeLatency - fading_->latency;
    current_ = d;
    currentDelay_ = fadeLatency - d->latency;
    fadeDone_ = 0;
    valid_ = !d->refused;
    latencyInForce_.store(d->latency, std::memory_order_relaxed);
    inFlight_ = false;
}

void LiveFilter::RunLane(KernelDesign& lane, int32_t delay, std::size_t frames, int64_t at,
                         float* out) noexcept {
    quenzel_filter_process(lane.filter, chunkIn_.get(), out, frames);
    lane.outputs->Write(out, frames);
    lane.position += static_cast<int64_t>(frames);
    if (delay > 0) lane.outputs->Copy(at - delay, frames, out);
}

void LiveFilter::ScaleLane(const KernelDesign& lane, std::size_t frames,
                           float* out) const noexcept {
    if (lane.kernelGain == 0.0f) return;  // the gain does not act on it
    const auto C = static_cast<std::size_t>(channels_);
    if (!followGain_ || gainDone_ >= fadeFrames_) {
        const float factor = (followGain_ ? gainTo_ : lane.gain) / lane.kernelGain;
        if (factor == 1.0f) return;  // the engine's output, bit for bit
        if (factor == 0.0f) {
            std::fill(out, out + frames * C, 0.0f);
            return;
        }
        for (std::size_t i = 0; i < frames * C; ++i) out[i] *= factor;
        return;
    }
    const auto F = static_cast<float>(fadeFrames_);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t k = std::min(gainDone_ + f + 1, fadeFrames_);
        const float gain = gainFrom_ + (gainTo_ - gainFrom_) * (static_cast<float>(k) / F);
        const float factor = gain / lane.kernelGain;
        for (std::size_t c = 0; c < C; ++c) out[f * C + c] *= factor;
    }
}

void LiveFilter::Process(const float* const* inputs, float* const* outputs,
                         std::size_t frames) noexcept {
    DenormalFlush flush;
    if (dropDelay_) {
        // The fade to a shorter latency ended in the last block, which was
        // reported at the longer one.
        currentDelay_ = 0;
        dropDelay_ = false;
    }
    if (fading_ == nullptr) TakeOver(input_.written());
    const auto C = static_cast<std::size_t>(channels_);
    float* in = chunkIn_.get();
    bool fadeEnded = false;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(frames - done, ChunkFrames);
        const int64_t at = input_.written();
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) in[f * C + c] = inputs[c][done + f];
        input_.Write(in, n);
        float* result = chunkNew_.get();
        RunLane(*current_, currentDelay_, n, at, result);
        ScaleLane(*current_, n, result);
        if (fading_ != nullptr) {
            float* old = chunkOld_.get();
            RunLane(*fading_, fadingDelay_, n, at, old);
            ScaleLane(*fading_, n, old);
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
                fadeEnded = true;
            }
        }
        gainDone_ = std::min(gainDone_ + n, fadeFrames_);
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) outputs[c][done + f] = result[f * C + c];
        done += n;
    }
    // A shorter new latency takes effect from the next block, whose
    // latency the host reads after it.
    dropDelay_ = fadeEnded && currentDelay_ > 0;
}

void LiveFilter::Restart(const FilterControls& controls) noexcept {
    StopDesigners();
    FreeKernel(ready_.exchange(nullptr, std::memory_order_acq_rel));
    failed_.store(false, std::memory_order_relaxed);
    inFlight_ = false;
    CollectRetired();
    KernelDesign* d = DesignKernel(controls, channels_, sampleRate_,
                                   latencyInForce_.load(std::memory_order_relaxed), ChunkFrames);
    input_.Clear();
    FreeKernel(fading_);
    fading_ = nullptr;
    currentDelay_ = 0;
    dropDelay_ = false;
    if (d != nullptr) {
        FreeKernel(current_);
        current_ = d;
        valid_ = !d->refused;
        latencyInForce_.store(d->latency, std::memory_order_relaxed);
    }
    quenzel_filter_reset(current_->filter);
    current_->outputs->Clear();
    current_->position = 0;
    current_->outputsFrom = StreamStart;
    if (controls.gain >= 0.0f && std::isfinite(controls.gain)) gainFrom_ = gainTo_ = controls.gain;
    gainDone_ = fadeFrames_;
}

}  // namespace quenzel::plugin
