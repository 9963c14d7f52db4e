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
    QUENZEL_UNSUPPORTED = 15,
    QUENZEL_BAD_ATTENUATION = 16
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
#define QUENZEL_MIN_ATTENUATION 8.0           /* dB: Kaiser's formulas hold from here up */
#define QUENZEL_AUTO_FFT_TAPS 1024            /* an `auto` method takes the FFT from here up */

/* The host library's load-time set (quenzel_default_parameters), field by
 * field, for callers that need it as constants: a mono 3 kHz
 * rectangular-window lowpass at 44.1 kHz, dF 2000 Hz, gain 1. */
#define QUENZEL_DEFAULT_CHANNELS 1
#define QUENZEL_DEFAULT_TYPE 0   /* lowpass */
#define QUENZEL_DEFAULT_WINDOW 3 /* rectangular */
#define QUENZEL_DEFAULT_FS 44100.0f
#define QUENZEL_DEFAULT_FC1 3000.0f
#define QUENZEL_DEFAULT_FC2 0.0f
#define QUENZEL_DEFAULT_GAIN 1.0f
#define QUENZEL_DEFAULT_DF 2000.0f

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

/* ---- Design options ------------------------------------------------------
 * The one set of rules that turns a surface's options (a tap count, a Kaiser
 * β, a stopband attenuation, the phase) into a design, for every surface:
 *   - none of tap count, β and attenuation: the host rule, judged exactly as
 *     fnFiltersSetParameters judges the record;
 *   - β or attenuation means the Kaiser window: the window, when given, must
 *     be Kaiser; when not given, Kaiser replaces the record's;
 *   - attenuation: the tap count and β of Kaiser's formulas
 *     (quenzel_kaiser_order); a given tap count wins over its count and a
 *     given β over its β;
 *   - β alone: the count the host rule gives for dF with the Kaiser window,
 *     in mono (a set the host rule rejects keeps its status);
 *   - a tap count alone: β is QUENZEL_KAISER_BETA (read by Kaiser only);
 *   - an explicit design (any of the three) is judged as
 *     quenzel_judge_designed judges it: bounded by QUENZEL_MAX_FILTER_SAMPLES,
 *     not by the host rule's QUENZEL_HISTORY_CAPACITY, and dF is read only by
 *     attenuation and β alone;
 *   - minimum phase: the same design made minimum-phase
 *     (quenzel_minimum_phase), at most QUENZEL_MAX_MINIMUM_PHASE_TAPS taps. */

/* Which optional fields of a QuenzelDesignRequest the caller gives. */
#define QUENZEL_GIVEN_WINDOW 1u      /* parameters.WindowType was chosen, not a default */
#define QUENZEL_GIVEN_TAP_COUNT 2u   /* tap_count */
#define QUENZEL_GIVEN_BETA 4u        /* beta */
#define QUENZEL_GIVEN_ATTENUATION 8u /* attenuation */

typedef enum QuenzelPhase { QUENZEL_LINEAR_PHASE = 0, QUENZEL_MINIMUM_PHASE = 1 } QuenzelPhase;

/* A design as a surface's options describe it. `parameters` holds every
 * field of the record (a surface fills what the user left out with
 * quenzel_default_parameters); the rest are read only when `given` says so,
 * except `phase`, which is always read. */
typedef struct QuenzelDesignRequest {
    FilterParameters parameters;
    uint32_t given; /* QUENZEL_GIVEN_* bits */
    int32_t tap_count;
    float beta;
    double attenuation; /* dB */
    int32_t phase;      /* QuenzelPhase */
} QuenzelDesignRequest;

/* What a request resolves into. */
typedef struct QuenzelDesign {
    int32_t window;    /* the window designed with (Kaiser when β or attenuation asked for it) */
    int32_t tap_count; /* taps of the kernel */
    float beta;        /* the Kaiser window's β; 0 for the other windows */
    int32_t
        latency; /* frames the output trails the input: (tap_count − 1) / 2, 0 for minimum phase */
    int32_t host_rule; /* 1: the host rule's design (fnFiltersSetParameters' kernel); 0: explicit */
    int32_t phase;     /* QuenzelPhase */
} QuenzelDesign;

/* The field of a request a status concerns. */
typedef enum QuenzelField {
    QUENZEL_FIELD_NONE = 0,
    QUENZEL_FIELD_TYPE = 1,
    QUENZEL_FIELD_WINDOW = 2,
    QUENZEL_FIELD_FS = 3,
    QUENZEL_FIELD_FC1 = 4,
    QUENZEL_FIELD_FC2 = 5,
    QUENZEL_FIELD_GAIN = 6,
    QUENZEL_FIELD_DF = 7,
    QUENZEL_FIELD_CHANNELS = 8,
    QUENZEL_FIELD_TAP_COUNT = 9,
    QUENZEL_FIELD_BETA = 10,
    QUENZEL_FIELD_ATTENUATION = 11,
    QUENZEL_FIELD_PHASE = 12
} QuenzelField;

/* The design a request means: QUENZEL_OK and *design filled, or the first
 * failure, with the field it concerns in *field (when not NULL; the field a
 * derived value came from: a β too large from an attenuation concerns the
 * attenuation). The verdict is the one quenzel_design_into gives with room
 * enough (it designs the kernel to see that it normalises; minimum phase is
 * not computed). Failures beyond the record's checks: QUENZEL_BAD_WINDOW
 * (field BETA or ATTENUATION) for β or attenuation with another window,
 * QUENZEL_BAD_ATTENUATION for an attenuation below QUENZEL_MIN_ATTENUATION
 * or not finite, QUENZEL_BAD_DF for attenuation without 0 < dF <= Fs / 2,
 * QUENZEL_BAD_TAPS (field PHASE) for a minimum-phase design beyond
 * QUENZEL_MAX_MINIMUM_PHASE_TAPS, QUENZEL_BAD_ARGUMENT for a NULL request or
 * design (field NONE) or a phase that is neither (field PHASE). On a failure
 * *design holds what was resolved before it, for messages: the window, and
 * an explicit design's tap count and β once known (0 where not). */
QUENZEL_ENGINE_API QuenzelStatus quenzel_resolve(const QuenzelDesignRequest* request,
                                                 QuenzelDesign* design,
                                                 QuenzelField* field) QUENZEL_NOEXCEPT;

/* Resolves and designs into the caller's array, making no filter: the
 * kernel's design->tap_count taps in taps[0 …], minimum-phase when asked.
 * A capacity below the tap count: QUENZEL_BAD_ARGUMENT (field TAP_COUNT)
 * with *design filled, so a caller may ask with capacity 0 and then make
 * room. taps is untouched unless QUENZEL_OK. Design work: it allocates. */
QUENZEL_ENGINE_API QuenzelStatus quenzel_design_into(const QuenzelDesignRequest* request,
                                                     float* taps, int32_t capacity,
                                                     QuenzelDesign* design,
                                                     QuenzelField* field) QUENZEL_NOEXCEPT;

/* Kaiser's formulas, as scipy.signal.kaiserord computes them: for an
 * attenuation A (dB) within a transition of df Hz at fs Hz, the count
 * N = ceil((A − 7.95) / (2.285 π w) + 1) with w = df / (fs / 2), then made
 * odd, and quenzel_kaiser_beta(A). QUENZEL_BAD_ATTENUATION for A below
 * QUENZEL_MIN_ATTENUATION or not finite, QUENZEL_BAD_DF for w outside
 * (0, 1], QUENZEL_TOO_LONG for a count beyond int32; either output may be
 * NULL. */
QUENZEL_ENGINE_API QuenzelStatus quenzel_kaiser_order(double attenuation, double df, double fs,
                                                      int32_t* tap_count,
                                                      double* beta) QUENZEL_NOEXCEPT;

/* β = 0.1102 (A − 8.7) above 50 dB, 0.5842 (A − 21)^0.4 + 0.07886 (A − 21)
 * from 21 to 50 dB, 0 below. */
QUENZEL_ENGINE_API double quenzel_kaiser_beta(double attenuation) QUENZEL_NOEXCEPT;

/* "OK", "BAD_FC1" … the status's identifier without QUENZEL_; NULL for a
 * value out of range, so a caller can list them all. */
QUENZEL_ENGINE_API const char* quenzel_status_name(QuenzelStatus status) QUENZEL_NOEXCEPT;

/* "type", "window", "fs", "fc1", "fc2", "gain", "df", "channels",
 * "tap_count", "beta", "attenuation", "phase" for the fields, "" for
 * QUENZEL_FIELD_NONE; NULL out of range. */
QUENZEL_ENGINE_API const char* quenzel_field_name(QuenzelField field) QUENZEL_NOEXCEPT;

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
 * log|H| on a double-precision FFT (lifted by 1e−7 of its smallest non-zero
 * value where |H| is zero), its cepstrum folded onto the causal half,
 * exponentiated, the first `count` samples rounded to float; every step in
 * the library's own arithmetic, so every platform gives the same taps. The
 * FFT starts at the power of two at least 128 × count (and 2^14) and doubles,
 * up to 2^25 points, until the magnitude is within 5e−5 of the peak on its
 * own grid; checked on a grid 256 times denser than the taps, every design
 * tried is then within 1e−4 of the peak (docs/python.md). Design work, not
 * real-time safe: it allocates 24 × that FFT size bytes (some 100 MB at
 * 22051 Kaiser taps, at most 768 MB). Kaiser, Hamming and Blackman designs
 * take the first length; zeros of |H| on the unit circle (rectangular and
 * some Hann windows) need longer ones, some seconds for a few hundred taps.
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
 * x86, FPCR FZ on AArch64; other targets have none to keep) instead of computing with gradual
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
