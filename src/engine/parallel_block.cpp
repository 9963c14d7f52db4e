// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "engine/parallel_block.h"

#include <cstring>

namespace quenzel {

namespace {

// Blocks shorter than this stay on the caller's thread: handing them over
// costs more than it saves.
constexpr std::size_t MinimumBlock = 4096;
// The pool's threads take pieces one at a time, so a thread slowed down by
// other processes takes fewer: several pieces per thread, each of some
// tens of thousands of tap-outputs at least (a hand-over is a few atomic
// steps) and of at least 1024 outputs.
constexpr std::size_t PiecesPerThread = 4;
constexpr std::size_t MinimumPieceTaps = std::size_t{1} << 16;
constexpr std::size_t MinimumPieceOutputs = 1024;

struct Job {
    ConvolveKernel convolve;
    const float* h;
    int32_t N;
    int32_t C;
    std::size_t span;
    int32_t parts;
    std::size_t S;  // outputs of this step
    // Outputs [0, S): inputs before `split` are read from `early` (with the
    // history in front of them), the others from `late`, both laid out so
    // that the N·C samples before input j are just before early + j or
    // late + j.
    const float* early;
    const float* late;
    std::size_t split;
    float* output;
    // Copy step (in place): `copyFrom` into `copyTo`, S samples.
    const float* copyFrom;
    float* copyTo;
};

// Piece p of [0, S): boundaries on multiples of 64 samples, so that
// neighbouring pieces do not share the cache lines they write.
std::size_t PieceStart(const Job& job, int32_t p) {
    if (p >= job.parts) return job.S;
    const std::size_t at =
        job.S / static_cast<std::size_t>(job.parts) * static_cast<std::size_t>(p);
    return at & ~std::size_t{63};
}

void ConvolvePiece(void* context, int32_t p) {
    const Job& job = *static_cast<const Job*>(context);
    std::size_t a = PieceStart(job, p);
    const std::size_t b = PieceStart(job, p + 1);
    if (a < job.split) {
        const std::size_t end = b < job.split ? b : job.split;
        job.convolve(job.h, job.N, job.C, job.early + a - job.span, job.early + a, end - a,
                     job.output + a);
        a = end;
    }
    if (a < b)
        job.convolve(job.h, job.N, job.C, job.late + a - job.span, job.late + a, b - a,
                     job.output + a);
}

void CopyPiece(void* context, int32_t p) {
    const Job& job = *static_cast<const Job*>(context);
    const std::size_t a = PieceStart(job, p);
    const std::size_t b = PieceStart(job, p + 1);
    std::memcpy(job.copyTo + a, job.copyFrom + a, (b - a) * sizeof(float));
}

int32_t PartsFor(const WorkerPool& pool, std::size_t S, int32_t N) {
    if (S < MinimumBlock) return 1;
    const std::size_t byTaps = MinimumPieceTaps / static_cast<std::size_t>(N);
    const std::size_t piece = byTaps > MinimumPieceOutputs ? byTaps : MinimumPieceOutputs;
    std::size_t parts = S / piece;
    const std::size_t most = static_cast<std::size_t>(pool.Threads()) * PiecesPerThread;
    if (parts > most) parts = most;
    if (parts > static_cast<std::size_t>(WorkerPool::MaxParts)) parts = WorkerPool::MaxParts;
    return static_cast<int32_t>(parts < 1 ? 1 : parts);
}

}  // namespace

void FilterBlockParallel(WorkerPool& pool, ConvolveKernel convolve, const float* h, int32_t N,
                         int32_t C, MovingHistory& history, float* stage, std::size_t stageSize,
                         const float* input, float* output, std::size_t S) noexcept {
    if (S == 0) return;
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    Job job{convolve, h, N, C, span, 1, 0, stage + span, nullptr, 0, output, nullptr, nullptr};

    if (input != output) {
        // The block stays intact: only the outputs whose taps reach into the
        // history read a staged copy of history and block start; the rest
        // read the block where it is.
        const std::size_t head = S < span ? S : span;
        std::memcpy(stage, history.window, span * sizeof(float));
        std::memcpy(stage + span, input, head * sizeof(float));
        job.S = S;
        job.parts = PartsFor(pool, S, N);
        job.late = input;
        job.split = head;
        pool.Run(ConvolvePiece, &job, job.parts);
        history.window = SaveBlockInput(history, span, input, S);
        return;
    }

    // In place: a piece's outputs overwrite inputs that the next piece still
    // reads, so the block goes through the stage, behind the history, in
    // chunks; copying is split across the threads too.
    const std::size_t chunk = stageSize - span;
    for (std::size_t done = 0; done < S;) {
        const std::size_t n = S - done < chunk ? S - done : chunk;
        std::memcpy(stage, history.window, span * sizeof(float));
        job.S = n;
        job.parts = PartsFor(pool, n, N);
        job.copyFrom = output + done;
        job.copyTo = stage + span;
        pool.Run(CopyPiece, &job, job.parts);
        job.output = output + done;
        job.split = n;  // every input from the stage
        pool.Run(ConvolvePiece, &job, job.parts);
        history.window = SaveBlockInput(history, span, stage + span, n);
        done += n;
    }
}

}  // namespace quenzel
