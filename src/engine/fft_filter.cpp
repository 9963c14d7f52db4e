// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "engine/fft_filter.h"

#include <fftw3.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace quenzel {

namespace {

// FFTW's planner is not thread-safe; executing plans on distinct buffers is.
pthread_mutex_t plannerLock = PTHREAD_MUTEX_INITIALIZER;

class PlannerGuard {
public:
    PlannerGuard() { pthread_mutex_lock(&plannerLock); }
    ~PlannerGuard() { pthread_mutex_unlock(&plannerLock); }
    PlannerGuard(const PlannerGuard&) = delete;
    PlannerGuard& operator=(const PlannerGuard&) = delete;
};

// A power of two about four times the kernel: long enough that most of each
// transform is new outputs, short enough to stay near the cache; and at
// least 8192, so that a short kernel's segments are not mostly overhead.
std::size_t ChooseLength(std::size_t N) {
    std::size_t M = 8192;
    while (M < 4 * N) M *= 2;
    return M;
}

template <class T>
T* Allocate(std::size_t n) {
    return static_cast<T*>(fftwf_malloc(n * sizeof(T)));
}

}  // namespace

class FftFilter {
public:
    int32_t N = 0;
    int32_t C = 0;
    std::size_t M = 0;  // transform length
    std::size_t P = 0;  // N − 1: inputs before a segment that its outputs reach
    std::size_t B = 0;  // outputs per segment: M − P
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    fftwf_complex* spectrum = nullptr;  // the kernel's transform, divided by M

    // Per channel: P earlier inputs, then up to `segments` × B new ones.
    float* stage = nullptr;
    std::size_t segments = 0;
    std::size_t stride = 0;  // P + segments × B
    // Per thread: two transforms' time buffers (a pair of channels is
    // written out together) and a frequency buffer.
    int32_t threads = 0;
    float** time = nullptr;
    fftwf_complex** frequency = nullptr;

    ~FftFilter() {
        FreeWork();
        fftwf_free(spectrum);
        PlannerGuard guard;
        if (forward != nullptr) fftwf_destroy_plan(forward);
        if (inverse != nullptr) fftwf_destroy_plan(inverse);
    }

    void FreeWork() {
        for (int32_t t = 0; t < threads; ++t) {
            fftwf_free(time[t]);
            fftwf_free(frequency[t]);
        }
        std::free(time);
        std::free(frequency);
        fftwf_free(stage);
        time = nullptr;
        frequency = nullptr;
        stage = nullptr;
        threads = 0;
    }

    // Work buffers for `count` threads and a stage of `count` segments; the
    // earlier inputs carry over. False, and nothing changed, without memory.
    bool AllocateWork(int32_t count) {
        const std::size_t newStride = P + static_cast<std::size_t>(count) * B;
        auto* newStage = Allocate<float>(newStride * static_cast<std::size_t>(C));
        auto** newTime =
            static_cast<float**>(std::calloc(static_cast<std::size_t>(count), sizeof(float*)));
        auto** newFrequency = static_cast<fftwf_complex**>(
            std::calloc(static_cast<std::size_t>(count), sizeof(fftwf_complex*)));
        bool ok = newStage != nullptr && newTime != nullptr && newFrequency != nullptr;
        for (int32_t t = 0; ok && t < count; ++t) {
            newTime[t] = Allocate<float>(2 * M);
            newFrequency[t] = Allocate<fftwf_complex>(M / 2 + 1);
            ok = newTime[t] != nullptr && newFrequency[t] != nullptr;
        }
        if (!ok) {
            for (int32_t t = 0; newTime != nullptr && newFrequency != nullptr && t < count; ++t) {
                fftwf_free(newTime[t]);
                fftwf_free(newFrequency[t]);
            }
            std::free(newTime);
            std::free(newFrequency);
            fftwf_free(newStage);
            return false;
        }
        for (int32_t c = 0; c < C; ++c) {
            float* to = newStage + static_cast<std::size_t>(c) * newStride;
            if (stage != nullptr) {
                std::memcpy(to, stage + static_cast<std::size_t>(c) * stride, P * sizeof(float));
            } else {
                std::memset(to, 0, P * sizeof(float));
            }
        }
        FreeWork();
        stage = newStage;
        stride = newStride;
        segments = static_cast<std::size_t>(count);
        time = newTime;
        frequency = newFrequency;
        threads = count;
        return true;
    }

    float* Channel(int32_t c) const { return stage + static_cast<std::size_t>(c) * stride; }
};

namespace {

struct FftJob {
    FftFilter* filter;
    const float* input;  // frames of this chunk, interleaved
    float* output;
    std::size_t frames;  // in this chunk
    int32_t parts;
};

// Frames [first, last) of the chunk into each channel's stage, behind its
// P earlier inputs.
// Mono and stereo, the common cases, get loops of a known stride, which the
// compiler turns into vector shuffles.
void Deinterleave(const FftJob& job, std::size_t first, std::size_t last) {
    const FftFilter& f = *job.filter;
    const auto C = static_cast<std::size_t>(f.C);
    if (C == 1) {
        std::memcpy(f.Channel(0) + f.P + first, job.input + first, (last - first) * sizeof(float));
        return;
    }
    if (C == 2) {
        float* __restrict a = f.Channel(0) + f.P;
        float* __restrict b = f.Channel(1) + f.P;
        const float* __restrict from = job.input;
        for (std::size_t i = first; i < last; ++i) {
            a[i] = from[2 * i];
            b[i] = from[2 * i + 1];
        }
        return;
    }
    for (int32_t c = 0; c < f.C; ++c) {
        float* to = f.Channel(c) + f.P;
        const float* from = job.input + static_cast<std::size_t>(c);
        for (std::size_t i = first; i < last; ++i) to[i] = from[i * C];
    }
}

void DeinterleavePart(void* context, int32_t part) {
    const FftJob& job = *static_cast<const FftJob*>(context);
    const auto parts = static_cast<std::size_t>(job.parts);
    const auto p = static_cast<std::size_t>(part);
    Deinterleave(job, job.frames * p / parts, job.frames * (p + 1) / parts);
}

// One channel's outputs of a segment into `time` (from P on).
void Convolve(FftFilter& f, int32_t c, std::size_t first, std::size_t count, float* time,
              fftwf_complex* frequency) {
    std::memcpy(time, f.Channel(c) + first, (f.P + count) * sizeof(float));
    std::memset(time + f.P + count, 0, (f.M - f.P - count) * sizeof(float));
    fftwf_execute_dft_r2c(f.forward, time, frequency);
    for (std::size_t i = 0; i <= f.M / 2; ++i) {
        const float a = frequency[i][0], b = frequency[i][1];
        const float hc = f.spectrum[i][0], hd = f.spectrum[i][1];
        frequency[i][0] = a * hc - b * hd;
        frequency[i][1] = a * hd + b * hc;
    }
    fftwf_execute_dft_c2r(f.inverse, frequency, time);
}

// Segment s of the chunk, every channel, with thread `worker`'s buffers:
// channels in pairs, each pair's outputs interleaved in one pass (for
// stereo, one contiguous run).
void Segment(const FftJob& job, std::size_t s, int32_t worker) {
    FftFilter& f = *job.filter;
    const std::size_t first = s * f.B;
    const std::size_t count = job.frames - first < f.B ? job.frames - first : f.B;
    float* time = f.time[worker];
    fftwf_complex* frequency = f.frequency[worker];
    const auto C = static_cast<std::size_t>(f.C);
    for (int32_t c = 0; c < f.C; c += 2) {
        // Circular wrap-around spoils the first P results of a transform;
        // the rest are the linear convolution.
        const float* __restrict a = time + f.P;
        const float* __restrict b = time + f.M + f.P;
        float* __restrict out = job.output + first * C + static_cast<std::size_t>(c);
        Convolve(f, c, first, count, time, frequency);
        if (c + 1 == f.C) {
            for (std::size_t j = 0; j < count; ++j) out[j * C] = a[j];
            continue;
        }
        Convolve(f, c + 1, first, count, time + f.M, frequency);
        if (C == 2) {
            for (std::size_t j = 0; j < count; ++j) {
                out[2 * j] = a[j];
                out[2 * j + 1] = b[j];
            }
            continue;
        }
        for (std::size_t j = 0; j < count; ++j) {
            out[j * C] = a[j];
            out[j * C + 1] = b[j];
        }
    }
}

void SegmentPart(void* context, int32_t part) {
    const FftJob& job = *static_cast<const FftJob*>(context);
    const std::size_t segments = (job.frames + job.filter->B - 1) / job.filter->B;
    for (auto s = static_cast<std::size_t>(part); s < segments;
         s += static_cast<std::size_t>(job.parts)) {
        Segment(job, s, part);
    }
}

}  // namespace

FftFilter* CreateFftFilter(const float* taps, int32_t tapCount, int32_t channels) noexcept {
    // The C allocator, as everywhere in the library.
    void* memory = std::malloc(sizeof(FftFilter));
    if (memory == nullptr) return nullptr;
    auto* f = ::new (memory) FftFilter;
    f->N = tapCount;
    f->C = channels;
    f->P = static_cast<std::size_t>(tapCount) - 1;
    f->M = ChooseLength(static_cast<std::size_t>(tapCount));
    f->B = f->M - f->P;
    f->spectrum = Allocate<fftwf_complex>(f->M / 2 + 1);
    if (f->spectrum == nullptr || !f->AllocateWork(1)) {
        DestroyFftFilter(f);
        return nullptr;
    }
    {
        PlannerGuard guard;
        const int n = static_cast<int>(f->M);
        f->forward = fftwf_plan_dft_r2c_1d(n, f->time[0], f->frequency[0], FFTW_ESTIMATE);
        f->inverse = fftwf_plan_dft_c2r_1d(n, f->frequency[0], f->time[0], FFTW_ESTIMATE);
    }
    if (f->forward == nullptr || f->inverse == nullptr) {
        DestroyFftFilter(f);
        return nullptr;
    }
    // The kernel's spectrum, with the inverse transform's factor M folded in.
    float* time = f->time[0];
    std::memset(time, 0, f->M * sizeof(float));
    std::memcpy(time, taps, static_cast<std::size_t>(tapCount) * sizeof(float));
    fftwf_execute_dft_r2c(f->forward, time, f->spectrum);
    const float scale = 1.0f / static_cast<float>(f->M);  // exact: M is a power of two
    for (std::size_t i = 0; i <= f->M / 2; ++i) {
        f->spectrum[i][0] *= scale;
        f->spectrum[i][1] *= scale;
    }
    return f;
}

void DestroyFftFilter(FftFilter* filter) noexcept {
    if (filter == nullptr) return;
    filter->~FftFilter();
    std::free(filter);
}

bool PrepareFftThreads(FftFilter& filter, int32_t threads) noexcept {
    if (threads < 1) threads = 1;
    if (threads == filter.threads) return true;
    return filter.AllocateWork(threads);
}

void ProcessFft(FftFilter& f, WorkerPool* pool, const float* input, float* output,
                std::size_t frames) noexcept {
    int32_t threads = pool != nullptr ? pool->Threads() : 1;
    if (threads > f.threads) threads = f.threads;
    const auto C = static_cast<std::size_t>(f.C);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t capacity = f.segments * f.B;
        const std::size_t n = frames - done < capacity ? frames - done : capacity;
        const std::size_t segments = (n + f.B - 1) / f.B;
        FftJob job{&f, input + done * C, output + done * C, n, 1};
        // The whole chunk goes into the stage before any output is written:
        // in place, the outputs overwrite it.
        if (pool != nullptr && threads > 1 && segments > 1) {
            job.parts =
                threads < static_cast<int32_t>(segments) ? threads : static_cast<int32_t>(segments);
            pool->Run(DeinterleavePart, &job, job.parts);
            pool->Run(SegmentPart, &job, job.parts);
        } else {
            Deinterleave(job, 0, n);
            for (std::size_t s = 0; s < segments; ++s) Segment(job, s, 0);
        }
        // The last P inputs are the next chunk's earlier ones.
        for (int32_t c = 0; c < f.C; ++c)
            std::memmove(f.Channel(c), f.Channel(c) + n, f.P * sizeof(float));
        done += n;
    }
}

void ResetFft(FftFilter& f) noexcept {
    for (int32_t c = 0; c < f.C; ++c) std::memset(f.Channel(c), 0, f.P * sizeof(float));
}

void PrimeFft(FftFilter& f, const float* input, std::size_t frames) noexcept {
    const std::size_t given = input == nullptr ? 0 : (frames < f.P ? frames : f.P);
    const auto C = static_cast<std::size_t>(f.C);
    for (int32_t c = 0; c < f.C; ++c) {
        float* to = f.Channel(c);
        std::memset(to, 0, (f.P - given) * sizeof(float));
        for (std::size_t i = 0; i < given; ++i)
            to[f.P - given + i] = input[(frames - given + i) * C + static_cast<std::size_t>(c)];
    }
}

void FftHistory(const FftFilter& f, float* out) noexcept {
    const auto C = static_cast<std::size_t>(f.C);
    for (int32_t c = 0; c < f.C; ++c) {
        const float* from = f.Channel(c);
        for (std::size_t i = 0; i < f.P; ++i) out[i * C + static_cast<std::size_t>(c)] = from[i];
    }
}

}  // namespace quenzel
