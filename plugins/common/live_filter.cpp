#include "common/live_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "design/judge.h"
#include "filter/kernel_paths.h"
#include "filter/filter_block.h"
#include "state/fp_mode.h"

namespace quenzel::plugin {

namespace {

// Host buffers are gathered into interleaved chunks of this many frames.
constexpr std::size_t ChunkFrames = 1024;

}  // namespace

LiveFilter::LiveFilter(int32_t channels, float sampleRate) noexcept
    : channels_(channels),
      sampleRate_(sampleRate),
      // Every accepted set has taps x channels within the host library's history.
      tapCapacity_(static_cast<std::size_t>(HistoryCapacity / channels)),
      input_(tapCapacity_, static_cast<std::size_t>(channels)) {
    const auto C = static_cast<std::size_t>(channels);
    taps_[0] = FloatArray::Zeros(tapCapacity_);
    taps_[1] = FloatArray::Zeros(tapCapacity_);
    window_ = FloatArray::Zeros(tapCapacity_);
    history_ = FloatArray::Zeros(HistoryStorageFactor * tapCapacity_ * C);
    historyWindow_ = history_.data();
    chunkIn_ = FloatArray::Zeros(ChunkFrames * C);
    chunkOut_ = FloatArray::Zeros(ChunkFrames * C);
}

bool LiveFilter::Allocated() const noexcept {
    return !taps_[0].empty() && !taps_[1].empty() && !window_.empty() && !history_.empty() &&
           !input_.empty() && !chunkIn_.empty() && !chunkOut_.empty();
}

LiveFilter* LiveFilter::Create(int32_t channels, float sampleRate) noexcept {
    if (channels < 1 || channels > HistoryCapacity) return nullptr;
    auto* filter = new (std::nothrow) LiveFilter(channels, sampleRate);
    if (filter == nullptr) return nullptr;
    if (!filter->Allocated()) {
        delete filter;
        return nullptr;
    }
    filter->DesignSpare(DefaultControls);
    filter->AdoptSpare();
    return filter;
}

void LiveFilter::Destroy(LiveFilter* filter) noexcept {
    delete filter;
}

const char* LiveFilter::DesignSpare(const FilterControls& controls) noexcept {
    FloatingPointModeGuard fpMode;  // the designers call the maths library
    const int spare = 1 - current_;
    const FilterParameters p = ToParameters(controls, channels_, sampleRate_);
    const KernelStorage storage{taps_[spare].data(), window_.data(), tapCapacity_};
    const QuenzelStatus status = JudgeParametersInto(p, storage, &tapCount_[spare]);
    spareVerdict_ = status == QUENZEL_OK ? nullptr : StatusMessage(status);
    spareReady_.store(true, std::memory_order_release);
    return spareVerdict_;
}

bool LiveFilter::AdoptSpare() noexcept {
    if (!spareReady_.exchange(false, std::memory_order_acquire)) return false;
    if (spareVerdict_ != nullptr) {
        bypass_ = true;  // the current kernel stays, unused, as the library keeps it
        return true;
    }
    current_ = 1 - current_;
    historyWindow_ = history_.data();
    input_.CopyLast(static_cast<std::size_t>(tapCount_[current_]), historyWindow_);
    bypass_ = false;
    return true;
}

void LiveFilter::FilterChunk(std::size_t frames) noexcept {
    const auto C = static_cast<std::size_t>(channels_);
    MovingHistory history{history_.data(), history_.size(), historyWindow_};
    FilterBlock(SelectedConvolveKernel(), taps_[current_].data(), tapCount_[current_], channels_,
                history, chunkIn_.data(), chunkOut_.data(), frames * C);
    historyWindow_ = history.window;
}

void LiveFilter::Process(const float* const* inputs, float* const* outputs,
                         std::size_t frames) noexcept {
    SseModeGuard fpMode;
    const auto C = static_cast<std::size_t>(channels_);
    float* in = chunkIn_.data();
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(frames - done, ChunkFrames);
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) in[f * C + c] = inputs[c][done + f];
        const float* result = in;  // bypass: the input unchanged
        if (!bypass_) {
            FilterChunk(n);
            result = chunkOut_.data();
        }
        for (std::size_t c = 0; c < C; ++c)
            for (std::size_t f = 0; f < n; ++f) outputs[c][done + f] = result[f * C + c];
        input_.Write(in, n);
        done += n;
    }
}

void LiveFilter::Reset() noexcept {
    std::memset(history_.data(), 0, history_.size() * sizeof(float));
    historyWindow_ = history_.data();
    input_.Clear();
}

}  // namespace quenzel::plugin
