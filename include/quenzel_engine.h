// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/*
 * Quenzel engine: as many independent filters as a program needs, each with
 * its own kernel and history, with the same designs and the same bits as the
 * host library (quenzel.h).
 *
 * A filter is made from a FilterParameters set (judged exactly as
 * fnFiltersSetParameters judges it), from an explicit tap count and Kaiser β,
 * or from the caller's own taps. It filters interleaved float32 frames,
 * continuing its stream from call to call, bit-identical to one pass of the
 * plain single-precision loop whatever the block lengths.
 *
 * Threads: distinct filters are independent and may be used on different
 * threads at the same time; one filter must not be used by two threads at
 * once. quenzel_filter_process allocates nothing, takes no lock and makes no
 * system call, unless the filter was given threads of its own
 * (quenzel_filter_set_threads), which is for offline work. Every function
 * accepts a NULL filter and then does nothing (returning 0 or NULL).
 */
#ifndef QUENZEL_ENGINE_H
#define QUENZEL_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#include "quenzel.h"

#if defined(_WIN32)
/* The export table comes from quenzel_engine.def. */
#  define QUENZEL_ENGINE_API
#elif defined(__GNUC__)
#  define QUENZEL_ENGINE_API __attribute__((visibility("default")))
#else
#  define QUENZEL_ENGINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QuenzelFilter QuenzelFilter;

/* Why a call failed. 1 … 10 are the host library's checks in the order it
 * makes them (the first failure wins); the rest are the engine's own. */
typedef enum QuenzelStatus {
    QUENZEL_OK = 0,
    QUENZEL_BAD_FC1 = 1,
    QUENZEL_BAD_FC2 = 2,
    QUENZEL_BAD_DF = 3,
    QUENZEL_BAD_TYPE = 4,
    QUENZEL_BAD_FS = 5,
    QUENZEL_BAD_GAIN = 6,
    QUENZEL_BAD_WINDOW = 7,
    QUENZEL_BAD_CHANNELS = 8,
    QUENZEL_TOO_LONG = 9,
    QUENZEL_NOT_NORMALISABLE = 10,
    QUENZEL_BAD_TAPS = 11,
    QUENZEL_BAD_BETA = 12,
    QUENZEL_BAD_ARGUMENT = 13,
    QUENZEL_NO_MEMORY = 14,
    QUENZEL_UNSUPPORTED = 15
} QuenzelStatus;

/* Limits and constants, so that no caller restates them. */
#define QUENZEL_KAISER_BETA 6.76f             /* the β of every host-rule Kaiser design */
#define QUENZEL_MAX_KAISER_BETA 80.0f         /* the largest β an explicit design accepts */
#define QUENZEL_MIN_DF 20.0f                  /* the narrowest transition width, Hz */
#define QUENZEL_HISTORY_CAPACITY 65536        /* host rule: taps × channels at most this */
#define QUENZEL_MAX_FILTER_SAMPLES 16777216   /* engine: taps × channels at most this */
#define QUENZEL_WINDOW_COUNT 5                /* window codes 0 … 4 */
#define QUENZEL_TYPE_COUNT 4                  /* filter type codes 0 … 3 */
#define QUENZEL_MAX_MINIMUM_PHASE_TAPS 131072 /* quenzel_minimum_phase: count at most this */

/* NULL when the set is rejected or memory runs out; then *message, if message
 * is not NULL, points to the library's static text (the same text the exports
 * record). On success *message is "No Error". The kernel is bit for bit the
 * one fnFiltersSetParameters installs for the same set. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new(const FilterParameters* parameters,
                                                     const char** message) QUENZEL_NOEXCEPT;

/* A filter of the caller's taps: tap_count >= 1 finite values, applied to
 * `channels` >= 1 interleaved channels; tap_count x channels must not exceed
 * 16777216 samples. The taps are copied. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_with_taps(
    const float* taps, int32_t tap_count, int32_t channels, const char** message) QUENZEL_NOEXCEPT;

/* The same designers with an explicit odd tap_count and Kaiser beta instead
 * of the count estimated from dF and beta 6.76: for file work, where the user
 * chooses length and stopband. dF is not read. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_designed(
    const FilterParameters* parameters, int32_t tap_count, float beta,
    const char** message) QUENZEL_NOEXCEPT;

/* Fast convolution for long kernels, offline only: the caller's taps (as
 * quenzel_filter_new_with_taps checks them) applied by overlap-save with
 * FFTW's single-precision real transforms. The same linear convolution and
 * latency as the direct form, but not bit-exact: the transforms round
 * differently, with a relative error about that of the direct sum or less
 * for kernels of thousands of taps. Worth it from some hundreds of taps up;
 * each process call costs at least one transform of about 4 × tap_count
 * samples per channel, so feed it long blocks. Every other function works on
 * such a filter as on any other, quenzel_filter_set_threads included (the
 * threads then share the transforms). In a build without FFTW (the Windows
 * DLL) it returns NULL with a message saying so. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_fft(const float* taps, int32_t tap_count,
                                                         int32_t channels,
                                                         const char** message) QUENZEL_NOEXCEPT;

/* Fast convolution for real time: the caller's taps (as
 * quenzel_filter_new_with_taps checks them) applied by non-uniformly
 * partitioned overlap-save with the library's own single-precision FFT (no
 * FFTW: every build has it, the Windows DLL included). The same linear
 * convolution and latency as the direct form, so it can replace it; no
 * added delay. quenzel_filter_process allocates nothing, takes no lock and
 * makes no system call, for blocks of any length (those beyond max_block,
 * at least 1, are split; max_block sets the shortest partition, 16 to 64
 * frames). The long partitions' work is spread evenly over the calls:
 * a call does a share of each partition length's transforms and products,
 * never a whole length's work at once. Not bit-exact: against a float64
 * evaluation of the convolution its error stays below 1e-6 of the output's
 * full scale, where the exact path's own is of that order or larger
 * (docs/speed.md). Every other function works on it as on any other filter;
 * quenzel_filter_set_threads leaves it on the caller's thread. *status (when
 * not NULL) is QUENZEL_OK or why it failed: QUENZEL_BAD_TAPS,
 * QUENZEL_BAD_CHANNELS, QUENZEL_TOO_LONG, QUENZEL_BAD_ARGUMENT (NULL taps or
 * max_block < 1), QUENZEL_NO_MEMORY. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_partitioned(
    const float* taps, int32_t count, int32_t channels, int32_t max_block,
    QuenzelStatus* status) QUENZEL_NOEXCEPT;

/* The same constructors, reporting why they failed: *status (when status is
 * not NULL) is QUENZEL_OK on success, otherwise the reason, and
 * quenzel_status_message(*status) is the text the v1 form hands back. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_create(const FilterParameters* parameters,
                                                        QuenzelStatus* status) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_create_designed(
    const FilterParameters* parameters, int32_t tap_count, float beta,
    QuenzelStatus* status) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_create_with_taps(
    const float* taps, int32_t tap_count, int32_t channels, QuenzelStatus* status) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_create_fft(const float* taps, int32_t tap_count,
                                                            int32_t channels,
                                                            QuenzelStatus* status) QUENZEL_NOEXCEPT;

/* The host rule's verdict on a set, without making a filter: QUENZEL_OK and,
 * when tap_count is not NULL, the taps the design has in *tap_count; or the
 * first failed check (*tap_count untouched). NULL parameters:
 * QUENZEL_BAD_ARGUMENT. Designs the kernel to see that it normalises. */
QUENZEL_ENGINE_API QuenzelStatus quenzel_judge(const FilterParameters* parameters,
                                               int32_t* tap_count) QUENZEL_NOEXCEPT;

/* The verdict of quenzel_filter_create_designed on the same arguments. */
QUENZEL_ENGINE_API QuenzelStatus quenzel_judge_designed(const FilterParameters* parameters,
                                                        int32_t tap_count,
                                                        float beta) QUENZEL_NOEXCEPT;

/* The library's static text for a status ("No Error" for QUENZEL_OK); never
 * NULL: an unknown value gives a text saying so. */
QUENZEL_ENGINE_API const char* quenzel_status_message(QuenzelStatus status) QUENZEL_NOEXCEPT;

/* "hamming", "hann", "blackman", "rectangular", "kaiser" for 0 … 4, and
 * "lowpass", "highpass", "bandpass", "bandstop" for 0 … 3; NULL out of range. */
QUENZEL_ENGINE_API const char* quenzel_window_name(int32_t window) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API const char* quenzel_type_name(int32_t type) QUENZEL_NOEXCEPT;

/* The code of a name, compared without regard to ASCII case; −1 for an
 * unknown name or NULL. */
QUENZEL_ENGINE_API int32_t quenzel_window_from_name(const char* name) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API int32_t quenzel_type_from_name(const char* name) QUENZEL_NOEXCEPT;

/* A window's transition width in units of Fs / taps, the factor of the host
 * rule's tap-count estimate (3.3 for Hamming); 0 for a window out of range. */
QUENZEL_ENGINE_API float quenzel_window_tap_factor(int32_t window) QUENZEL_NOEXCEPT;

/* H(f) = Σ h[k]·e^(−j2πfk/fs) of `count` taps at each of the n frequencies
 * hz[i], in double precision: the linear magnitude |H| and the principal
 * phase arg H in radians. Either output may be NULL. */
QUENZEL_ENGINE_API void quenzel_frequency_response(const float* taps, int32_t count, double fs,
                                                   const double* hz, size_t n, double* magnitude,
                                                   double* phase) QUENZEL_NOEXCEPT;

/* The minimum-phase kernel of the same magnitude response as `count` taps:
 * writes `count` taps to `out` (which may be `taps`) with |H(f)| that of
 * `taps` at every frequency and the energy as early as that allows, so a
 * linear-phase kernel's (count − 1) / 2 frames of delay become nearly none
 * (the phase is no longer linear). Homomorphic, as scipy.signal.minimum_phase
 * computes it but for the full magnitude rather than its square root:
 * log|H| on a double-precision FFT of the power of two at least 64 × count
 * (lifted by 1e−7 of its smallest non-zero value where |H| is zero), its
 * cepstrum folded onto the causal half, exponentiated, the first `count`
 * samples rounded to float. The magnitude then matches to about 1e−5 of the
 * peak. Design work, not real-time safe: it allocates about 32 × that FFT
 * size bytes (some 64 MB at 22051 taps) and takes about a second there.
 * QUENZEL_BAD_ARGUMENT for NULL taps or out; QUENZEL_BAD_TAPS for count
 * outside 1 … QUENZEL_MAX_MINIMUM_PHASE_TAPS, a tap that is not finite, or
 * taps all zero; QUENZEL_NO_MEMORY; `out` is untouched unless QUENZEL_OK. */
QUENZEL_ENGINE_API QuenzelStatus quenzel_minimum_phase(const float* taps, int32_t count,
                                                       float* out) QUENZEL_NOEXCEPT;

QUENZEL_ENGINE_API void quenzel_filter_free(QuenzelFilter* filter)
    QUENZEL_NOEXCEPT; /* NULL: nothing */

/* Filters `frames` interleaved frames of `channels` samples from input to
 * output; input == output is allowed, any other overlap is not. The output
 * trails the input by quenzel_filter_latency frames, as the host library's. */
QUENZEL_ENGINE_API void quenzel_filter_process(QuenzelFilter* filter, const float* input,
                                               float* output, size_t frames) QUENZEL_NOEXCEPT;

/* For audio plugins: with keep != 0, quenzel_filter_process keeps the
 * caller's flush-to-zero and denormals-are-zero modes (MXCSR FTZ and DAZ on
 * x86; other targets have none to keep) instead of computing with gradual
 * underflow, as a plugin must whose host sets them so that decaying signals
 * cost no time. Only values below 2^−126 (about −759 dBFS) are then read or
 * written as zero, so the output differs from the exact one only where an
 * input, a product or a partial sum is that small; with the modes off it is
 * the exact output. Rounding and exception masks are set as always, and the
 * caller gets its own state back. 0 (the default) gives the exact output
 * whatever the caller's mode. */
QUENZEL_ENGINE_API void quenzel_filter_keep_caller_denormal_mode(QuenzelFilter* filter,
                                                                 int32_t keep) QUENZEL_NOEXCEPT;

/* Offline work on every core: with threads > 1, each quenzel_filter_process
 * call splits its outputs across a pool of that many threads (the caller's
 * among them) that the filter owns from now on; 0 means one per core the
 * process may run on (its CPU affinity: taskset, a container's cpuset, the
 * Windows process affinity mask), and so does any count above that (more
 * threads would only take turns on those cores); 1 (the default) is the
 * caller's thread alone, and a negative count is taken as 1. The outputs are bit for bit those of
 * one thread: every output is the same sum in the same order. Such a filter's process waits for its
 * pool (and, in place, copies the block once), so it is not real-time safe:
 * keep real-time filters at 1. Blocks of fewer than a few thousand samples
 * stay on the caller's thread. Creates the threads here, never in process;
 * if the system refuses threads or memory, the filter runs with fewer, down
 * to one (see quenzel_filter_threads). The stream goes on unchanged. */
QUENZEL_ENGINE_API void quenzel_filter_set_threads(QuenzelFilter* filter,
                                                   int32_t threads) QUENZEL_NOEXCEPT;

/* Threads a process call uses: 1, or the pool's size. */
QUENZEL_ENGINE_API int32_t quenzel_filter_threads(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;

/* History to silence: the next block is filtered as the start of a stream. */
QUENZEL_ENGINE_API void quenzel_filter_reset(QuenzelFilter* filter) QUENZEL_NOEXCEPT;

/* Sets the history as if the `frames` interleaved frames at `input` had just
 * been filtered (earlier frames, if fewer than the taps, are silence), without
 * computing any output: to continue a stream on a new filter. */
QUENZEL_ENGINE_API void quenzel_filter_prime(QuenzelFilter* filter, const float* input,
                                             size_t frames) QUENZEL_NOEXCEPT;

/* The stream state: always returns tap_count − 1, the frames of history the
 * filter keeps. When `frames` is at least that, also copies those last input
 * frames to `out`, interleaved, oldest first (silence after a reset or
 * before any input). A filter of the same taps primed with them
 * (quenzel_filter_prime) continues the stream bit for bit; an FFT filter to
 * its method's accuracy. For pickling, checkpoints and scipy's zi/zf. */
QUENZEL_ENGINE_API int32_t quenzel_filter_history(const QuenzelFilter* filter, float* out,
                                                  int32_t frames) QUENZEL_NOEXCEPT;

QUENZEL_ENGINE_API int32_t quenzel_filter_tap_count(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API const float* quenzel_filter_taps(const QuenzelFilter* filter)
    QUENZEL_NOEXCEPT; /* tap_count values */
QUENZEL_ENGINE_API int32_t quenzel_filter_channels(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API int32_t quenzel_filter_latency(const QuenzelFilter* filter)
    QUENZEL_NOEXCEPT; /* (tap_count - 1) / 2 frames */

/* Fills *parameters with the host library's load-time set: the one it
 * filters with, and fnFiltersGetParameters reports, before a host sets any
 * (a mono 3 kHz rectangular-window lowpass at 44.1 kHz, dF 2000 Hz, gain 1).
 * NULL: nothing. */
QUENZEL_ENGINE_API void quenzel_default_parameters(FilterParameters* parameters) QUENZEL_NOEXCEPT;

/* "MAJOR.MINOR.PATCH" of the library. */
QUENZEL_ENGINE_API const char* quenzel_version(void) QUENZEL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUENZEL_ENGINE_H */
