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

/* NULL when the set is rejected or memory runs out; then *message, if message
 * is not NULL, points to the library's static text (the same text the exports
 * record). On success *message is "No Error". The kernel is bit for bit the
 * one fnFiltersSetParameters installs for the same set. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new(const FilterParameters* parameters,
                                                     const char** message) QUENZEL_NOEXCEPT;

/* A filter of the caller's taps: tap_count >= 1 finite values, applied to
 * `channels` >= 1 interleaved channels; tap_count x channels must not exceed
 * 16777216 samples. The taps are copied. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_with_taps(const float* taps, int32_t tap_count,
                                                               int32_t channels,
                                                               const char** message) QUENZEL_NOEXCEPT;

/* The same designers with an explicit odd tap_count and Kaiser beta instead
 * of the count estimated from dF and beta 6.76: for file work, where the user
 * chooses length and stopband. dF is not read. */
QUENZEL_ENGINE_API QuenzelFilter* quenzel_filter_new_designed(const FilterParameters* parameters,
                                                              int32_t tap_count, float beta,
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

QUENZEL_ENGINE_API void quenzel_filter_free(QuenzelFilter* filter) QUENZEL_NOEXCEPT; /* NULL: nothing */

/* Filters `frames` interleaved frames of `channels` samples from input to
 * output; input == output is allowed, any other overlap is not. The output
 * trails the input by quenzel_filter_latency frames, as the host library's. */
QUENZEL_ENGINE_API void quenzel_filter_process(QuenzelFilter* filter, const float* input,
                                               float* output, size_t frames) QUENZEL_NOEXCEPT;

/* Offline work on every core: with threads > 1, each quenzel_filter_process
 * call splits its outputs across a pool of that many threads (the caller's
 * among them) that the filter owns from now on; 0 means one per available
 * core, 1 (the default) the caller's thread alone, and a negative count is
 * taken as 1. The outputs are bit for bit those of one thread: every output
 * is the same sum in the same order. Such a filter's process waits for its
 * pool (and, in place, copies the block once), so it is not real-time safe:
 * keep real-time filters at 1. Blocks of fewer than a few thousand samples
 * stay on the caller's thread. Creates the threads here, never in process;
 * if the system refuses threads or memory, the filter runs with fewer, down
 * to one (see quenzel_filter_threads). The stream goes on unchanged. */
QUENZEL_ENGINE_API void quenzel_filter_set_threads(QuenzelFilter* filter, int32_t threads) QUENZEL_NOEXCEPT;

/* Threads a process call uses: 1, or the pool's size. */
QUENZEL_ENGINE_API int32_t quenzel_filter_threads(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;

/* History to silence: the next block is filtered as the start of a stream. */
QUENZEL_ENGINE_API void quenzel_filter_reset(QuenzelFilter* filter) QUENZEL_NOEXCEPT;

/* Sets the history as if the `frames` interleaved frames at `input` had just
 * been filtered (earlier frames, if fewer than the taps, are silence), without
 * computing any output: to continue a stream on a new filter. */
QUENZEL_ENGINE_API void quenzel_filter_prime(QuenzelFilter* filter, const float* input,
                                             size_t frames) QUENZEL_NOEXCEPT;

QUENZEL_ENGINE_API int32_t quenzel_filter_tap_count(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API const float* quenzel_filter_taps(const QuenzelFilter* filter) QUENZEL_NOEXCEPT; /* tap_count values */
QUENZEL_ENGINE_API int32_t quenzel_filter_channels(const QuenzelFilter* filter) QUENZEL_NOEXCEPT;
QUENZEL_ENGINE_API int32_t quenzel_filter_latency(const QuenzelFilter* filter) QUENZEL_NOEXCEPT; /* (tap_count - 1) / 2 frames */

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
