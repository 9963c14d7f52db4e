// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "engine/partitioned_filter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "design/float_array.h"
#include "fft/fft_kernels.h"
#include "fft/real_fft.h"

namespace quenzel {

namespace {

// Partition lengths grow by this factor, up to LongestPartition.
constexpr std::size_t Growth = 4;
constexpr std::size_t LongestPartition = 16384;
constexpr std::size_t MaxLevels = 16;
constexpr std::size_t ShortestBase = 16;
constexpr std::size_t LongestBase = 64;

// Partitions of one length, covering taps [offset, offset + count × size).
//
// The shortest length's outputs for the next P frames are computed at once
// when P input frames are complete. Every longer length starts at least 2P
// taps in, so its outputs are not due until P frames after that: its work
// (per channel, one forward transform, `count` products, one inverse) is a
// job of units spread evenly over the base blocks of those P frames, into
// `next`, which becomes `out` when the P frames are over.
struct Level {
    std::size_t size = 0;    // P: frames per partition, outputs per transform
    std::size_t offset = 0;  // first tap, a multiple of P: at least P, or 2P when spread
    std::size_t count = 0;
    bool spread = false;
    std::size_t lag = 0;     // newest spectrum to the first partition's: offset / P − 1 or − 2
    std::size_t slots = 0;   // input spectra kept: count + lag
    std::size_t newest = 0;  // slot of the last input spectrum
    fft::RealFft fft;        // 2P real points, P bins
    FloatArray kernel;       // count spectra of 2P floats (re, im)
    FloatArray spectra;      // per channel: slots spectra of 2P floats
    FloatArray out;          // per channel: the outputs of the current P frames
    // A spread level's job: its outputs for the next P frames, and how far
    // it has come (units of channel-major work, C × (count + 2) in all).
    FloatArray next;
    FloatArray accumulator;  // 2P: the product spectrum of the channel in hand
    std::size_t done = 0;
    uint64_t started = 0;  // the frame the job began at
};

}  // namespace

class PartitionedFilter {
public:
    std::size_t N = 0;
    std::size_t C = 0;
    std::size_t base = 0;   // frames between transforms of the shortest level
    std::size_t head = 0;   // taps summed directly: min(N, base)
    std::size_t ring = 0;   // per channel input ring, a power of two >= N, 4 × longest
    uint64_t time = 0;      // frames filtered since the last reset
    std::size_t phase = 0;  // time mod base
    const fft::FftKernels* kernels = nullptr;
    FloatArray taps;
    FloatArray reversedHead;  // the head's taps, last first
    FloatArray inputs;        // per channel ring
    FloatArray window;        // per channel: head − 1 earlier inputs, then base new ones
    Level levels[MaxLevels];
    std::size_t levelCount = 0;
    // Work space.
    FloatArray chunk;        // per channel: the current chunk's inputs
    FloatArray sum;          // one chunk of one channel's outputs
    FloatArray time2;        // 2 × longest: a transform's real side
    FloatArray work;         // the transforms' own
    FloatArray accumulator;  // 2 × longest: a product spectrum

    std::size_t WindowStride() const { return head - 1 + base; }
};

namespace {

std::size_t NextPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p *= 2;
    return p;
}

// Lays the partitions out behind the head: the base length first, then
// each longer length once the offset is a multiple of it and at least
// twice it (so that its work can be spread), and at least one of its
// partitions would be full.
void PlanLevels(PartitionedFilter& f) {
    std::size_t offset = f.head, size = f.base;
    f.levelCount = 0;
    while (offset < f.N && f.levelCount < MaxLevels) {
        Level& level = f.levels[f.levelCount++];
        level.size = size;
        level.offset = offset;
        level.count = 0;
        level.spread = size > f.base;
        while (offset < f.N) {
            const std::size_t next = size * Growth;
            const bool grow = next <= LongestPartition && offset % next == 0 &&
                              offset >= 2 * next && f.N - offset >= next;
            if (grow && f.levelCount < MaxLevels) {
                size = next;
                break;
            }
            ++level.count;
            offset += size;
        }
        level.lag = level.offset / level.size - (level.spread ? 2 : 1);
        level.slots = level.count + level.lag;
    }
}

bool AllocateLevel(PartitionedFilter& f, Level& level) {
    const std::size_t P = level.size;
    if (!level.fft.Init(P, *f.kernels)) return false;
    level.kernel = FloatArray::Zeros(level.count * 2 * P);
    level.spectra = FloatArray::Zeros(f.C * level.slots * 2 * P);
    level.out = FloatArray::Zeros(f.C * P);
    if (level.kernel.empty() || level.spectra.empty() || level.out.empty()) return false;
    if (level.spread) {
        level.next = FloatArray::Zeros(f.C * P);
        level.accumulator = FloatArray::Zeros(2 * P);
        if (level.next.empty() || level.accumulator.empty()) return false;
        level.done = f.C * (level.count + 2);  // no job yet
    }
    // Each partition's spectrum, with the transforms' gain 8P taken out
    // (a power of two: exact).
    const float scale = 1.0f / static_cast<float>(8 * P);
    for (std::size_t k = 0; k < level.count; ++k) {
        float* t = f.time2.data();
        std::memset(t, 0, 2 * P * sizeof(float));
        const std::size_t first = level.offset + k * P;
        const std::size_t n = f.N - first < P ? f.N - first : P;
        std::memcpy(t, f.taps.data() + first, n * sizeof(float));
        float* re = level.kernel.data() + k * 2 * P;
        level.fft.Forward(t, re, re + P, f.work.data());
        for (std::size_t i = 0; i < 2 * P; ++i) re[i] *= scale;
    }
    return true;
}

// The newest input spectrum of channel c: the last 2P inputs before
// `end`, transformed, into the level's delay line.
void ForwardUnit(PartitionedFilter& f, Level& level, std::size_t c, uint64_t end) {
    const std::size_t P = level.size;
    const float* ring = f.inputs.data() + c * f.ring;
    const std::size_t mask = f.ring - 1;
    float* t = f.time2.data();
    const std::size_t start = static_cast<std::size_t>(end - 2 * P) & mask;
    const std::size_t first = f.ring - start < 2 * P ? f.ring - start : 2 * P;
    std::memcpy(t, ring + start, first * sizeof(float));
    std::memcpy(t + first, ring, (2 * P - first) * sizeof(float));
    float* newest = level.spectra.data() + (c * level.slots + level.newest) * 2 * P;
    level.fft.Forward(t, newest, newest + P, f.work.data());
}

// Partition k's product with its input spectrum, added to `acc`.
void ProductUnit(const PartitionedFilter& f, const Level& level, std::size_t c, std::size_t k,
                 float* acc) {
    const std::size_t P = level.size;
    const std::size_t slot = (level.newest + level.slots - level.lag - k) % level.slots;
    const float* x = level.spectra.data() + (c * level.slots + slot) * 2 * P;
    const float* h = level.kernel.data() + k * 2 * P;
    float* accR = acc;
    float* accI = acc + P;
    // Bin 0 holds two real bins; the rest are complex.
    accR[0] = accR[0] + x[0] * h[0];
    accI[0] = accI[0] + x[P] * h[P];
    f.kernels->multiplyAccumulate(accR + 1, accI + 1, x + 1, x + P + 1, h + 1, h + P + 1, P - 1);
}

// The product spectrum back to time; the first P outputs wrap around, the
// last P are the linear convolution.
void InverseUnit(PartitionedFilter& f, const Level& level, const float* acc, float* to) {
    const std::size_t P = level.size;
    float* t = f.time2.data();
    level.fft.Inverse(acc, acc + P, t, f.work.data());
    std::memcpy(to, t + P, P * sizeof(float));
}

// A base level's outputs for the next P frames of every channel, at once.
void ComputeLevel(PartitionedFilter& f, Level& level) {
    const std::size_t P = level.size;
    float* acc = f.accumulator.data();
    for (std::size_t c = 0; c < f.C; ++c) {
        ForwardUnit(f, level, c, f.time);
        std::memset(acc, 0, 2 * P * sizeof(float));
        for (std::size_t k = 0; k < level.count; ++k) ProductUnit(f, level, c, k, acc);
        InverseUnit(f, level, acc, level.out.data() + c * P);
    }
}

// Runs a spread level's job on until `target` units are done.
void RunJob(PartitionedFilter& f, Level& level, std::size_t target) {
    const std::size_t P = level.size;
    const std::size_t perChannel = level.count + 2;
    float* acc = level.accumulator.data();
    for (; level.done < target; ++level.done) {
        const std::size_t c = level.done / perChannel, unit = level.done % perChannel;
        if (unit == 0) {
            ForwardUnit(f, level, c, level.started);
            std::memset(acc, 0, 2 * P * sizeof(float));
        } else if (unit <= level.count) {
            ProductUnit(f, level, c, unit - 1, acc);
        } else {
            InverseUnit(f, level, acc, level.next.data() + c * P);
        }
    }
}

// At a base block boundary (f.time a multiple of the base): the base
// level's outputs; for each spread level, at its own boundaries the
// finished job's outputs become current and the next job starts; and at
// every base boundary its share of the job.
void AtBaseBoundary(PartitionedFilter& f) {
    for (std::size_t l = 0; l < f.levelCount; ++l) {
        Level& level = f.levels[l];
        const std::size_t units = f.C * (level.count + 2);
        if (!level.spread) {
            if (f.time % level.size != 0) continue;
            level.newest = (level.newest + 1) % level.slots;
            ComputeLevel(f, level);
            continue;
        }
        if (f.time % level.size == 0) {
            RunJob(f, level, units);  // already done, unless the job never started
            FloatArray swap = static_cast<FloatArray&&>(level.out);
            level.out = static_cast<FloatArray&&>(level.next);
            level.next = static_cast<FloatArray&&>(swap);
            level.newest = (level.newest + 1) % level.slots;
            level.started = f.time;
            level.done = 0;
        }
        // Base blocks of this job so far, this one included, of P / base.
        const std::size_t blocks = level.size / f.base;
        const auto elapsed = static_cast<std::size_t>(f.time - level.started) / f.base + 1;
        RunJob(f, level, (units * elapsed + blocks - 1) / blocks);
    }
    // The head's window keeps its last head − 1 inputs.
    for (std::size_t c = 0; c < f.C; ++c) {
        float* w = f.window.data() + c * f.WindowStride();
        std::memmove(w, w + f.base, (f.head - 1) * sizeof(float));
    }
}

// Filters frames, writing outputs when `output` is not null.
void Run(PartitionedFilter& f, const float* input, float* output, std::size_t frames) {
    const std::size_t C = f.C;
    const std::size_t mask = f.ring - 1;
    while (frames > 0) {
        const std::size_t n = frames < f.base - f.phase ? frames : f.base - f.phase;
        // Every channel's inputs are read before any output is written: in
        // place, the outputs overwrite them.
        for (std::size_t c = 0; c < C; ++c) {
            float* to = f.chunk.data() + c * f.base;
            for (std::size_t i = 0; i < n; ++i) to[i] = input[i * C + c];
        }
        for (std::size_t c = 0; c < C; ++c) {
            const float* x = f.chunk.data() + c * f.base;
            float* ring = f.inputs.data() + c * f.ring;
            const auto at = static_cast<std::size_t>(f.time);
            for (std::size_t i = 0; i < n; ++i) ring[(at + i) & mask] = x[i];
            float* w = f.window.data() + c * f.WindowStride();
            std::memcpy(w + f.head - 1 + f.phase, x, n * sizeof(float));
            if (output == nullptr) continue;
            float* y = f.sum.data();
            f.kernels->directHead(w + f.phase, f.reversedHead.data(), f.head, y, n);
            for (std::size_t l = 0; l < f.levelCount; ++l) {
                const Level& level = f.levels[l];
                const float* part = level.out.data() + c * level.size + (at & (level.size - 1));
                for (std::size_t i = 0; i < n; ++i) y[i] = y[i] + part[i];
            }
            for (std::size_t i = 0; i < n; ++i) output[i * C + c] = y[i];
        }
        f.time += n;
        f.phase += n;
        input += n * C;
        if (output != nullptr) output += n * C;
        frames -= n;
        if (f.phase == f.base) {
            f.phase = 0;
            AtBaseBoundary(f);
        }
    }
}

}  // namespace

PartitionedFilter* CreatePartitionedFilter(const float* taps, int32_t tapCount, int32_t channels,
                                           int32_t maxBlock) noexcept {
    void* memory = std::malloc(sizeof(PartitionedFilter));
    if (memory == nullptr) return nullptr;
    auto* f = ::new (memory) PartitionedFilter;
    f->N = static_cast<std::size_t>(tapCount);
    f->C = static_cast<std::size_t>(channels);
    f->kernels = &fft::SelectedFftKernels();
    std::size_t base = NextPowerOfTwo(static_cast<std::size_t>(maxBlock));
    if (base < ShortestBase) base = ShortestBase;
    if (base > LongestBase) base = LongestBase;
    f->base = base;
    f->head = f->N < base ? f->N : base;
    PlanLevels(*f);
    std::size_t longest = base;
    for (std::size_t l = 0; l < f->levelCount; ++l)
        if (f->levels[l].size > longest) longest = f->levels[l].size;
    // A spread job reads its 2P inputs up to P frames after they arrived.
    f->ring = NextPowerOfTwo(f->N > 4 * longest ? f->N : 4 * longest);

    f->taps = FloatArray::CopyOf(taps, f->N);
    f->reversedHead = FloatArray::Zeros(f->head);
    f->inputs = FloatArray::Zeros(f->C * f->ring);
    f->window = FloatArray::Zeros(f->C * f->WindowStride());
    f->chunk = FloatArray::Zeros(f->C * base);
    f->sum = FloatArray::Zeros(base);
    f->time2 = FloatArray::Zeros(2 * longest);
    f->work = FloatArray::Zeros(4 * longest);
    f->accumulator = FloatArray::Zeros(2 * longest);
    bool ok = !f->taps.empty() && !f->reversedHead.empty() && !f->inputs.empty() &&
              !f->window.empty() && !f->chunk.empty() && !f->sum.empty() && !f->time2.empty() &&
              !f->work.empty() && !f->accumulator.empty();
    for (std::size_t l = 0; ok && l < f->levelCount; ++l) ok = AllocateLevel(*f, f->levels[l]);
    if (!ok) {
        DestroyPartitionedFilter(f);
        return nullptr;
    }
    for (std::size_t k = 0; k < f->head; ++k) f->reversedHead[k] = taps[f->head - 1 - k];
    return f;
}

void DestroyPartitionedFilter(PartitionedFilter* filter) noexcept {
    if (filter == nullptr) return;
    filter->~PartitionedFilter();
    std::free(filter);
}

void ProcessPartitioned(PartitionedFilter& filter, const float* input, float* output,
                        std::size_t frames) noexcept {
    Run(filter, input, output, frames);
}

void ResetPartitioned(PartitionedFilter& f) noexcept {
    f.time = 0;
    f.phase = 0;
    std::memset(f.inputs.data(), 0, f.inputs.size() * sizeof(float));
    std::memset(f.window.data(), 0, f.window.size() * sizeof(float));
    for (std::size_t l = 0; l < f.levelCount; ++l) {
        Level& level = f.levels[l];
        level.newest = 0;
        std::memset(level.spectra.data(), 0, level.spectra.size() * sizeof(float));
        std::memset(level.out.data(), 0, level.out.size() * sizeof(float));
        if (level.spread) {
            std::memset(level.next.data(), 0, level.next.size() * sizeof(float));
            level.done = f.C * (level.count + 2);
            level.started = 0;
        }
    }
}

void PrimePartitioned(PartitionedFilter& f, const float* input, std::size_t frames) noexcept {
    ResetPartitioned(f);
    if (input == nullptr) return;
    // Only the last N − 1 frames reach any later output.
    const std::size_t given = frames < f.N - 1 ? frames : f.N - 1;
    Run(f, input + (frames - given) * f.C, nullptr, given);
}

void PartitionedHistory(const PartitionedFilter& f, float* out) noexcept {
    const std::size_t kept = f.N - 1;
    const std::size_t mask = f.ring - 1;
    const auto now = static_cast<std::size_t>(f.time);
    for (std::size_t c = 0; c < f.C; ++c) {
        const float* ring = f.inputs.data() + c * f.ring;
        for (std::size_t i = 0; i < kept; ++i) out[i * f.C + c] = ring[(now - kept + i) & mask];
    }
}

}  // namespace quenzel
