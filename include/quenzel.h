// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/*
 * Quenzel: one windowed-sinc FIR filter per process, behind four C functions.
 *
 * A host hands the library a FilterParameters record, then blocks of
 * interleaved float32 samples that are filtered in place. A rejected record
 * puts the filter into bypass (blocks pass unchanged) until a valid one
 * arrives. No function returns an error code.
 */
#ifndef QUENZEL_H
#define QUENZEL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
/* The export table comes from quenzel.def (names and ordinals fixed). */
#  define QUENZEL_API
#elif defined(__GNUC__)
#  define QUENZEL_API __attribute__((visibility("default")))
#else
#  define QUENZEL_API
#endif

#ifdef __cplusplus
#  define QUENZEL_NOEXCEPT noexcept
extern "C" {
#else
#  define QUENZEL_NOEXCEPT
#endif

/* Response types, the values of FilterParameters.FilterType. */
typedef enum FilterType { Lowpass = 0, Highpass = 1, Bandpass = 2, Bandstop = 3 } FilterType;

/* Windows, the values of FilterParameters.WindowType. */
typedef enum WindowType {
    Hamming = 0,
    Hann = 1,
    Blackman = 2,
    Rectangular = 3,
    Kaiser = 4
} WindowType;

/* The record that crosses the boundary: 32 bytes, eight 32-bit fields,
 * little-endian, no gaps. */
typedef struct FilterParameters {
    int32_t Channels;   /* interleaved samples per frame, >= 1 */
    int32_t FilterType; /* a FilterType value */
    int32_t WindowType; /* a WindowType value */
    float Fs;           /* sampling frequency, Hz */
    float Fc1;          /* first (or only) corner frequency, Hz */
    float Fc2;          /* second corner frequency, Hz (band types only) */
    float Gain;         /* passband gain, linear */
    float dF;           /* transition width, Hz */
} FilterParameters;

#ifdef __cplusplus
#  define QUENZEL_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#  define QUENZEL_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
QUENZEL_STATIC_ASSERT(sizeof(FilterParameters) == 32, "FilterParameters is 32 bytes");
QUENZEL_STATIC_ASSERT(offsetof(FilterParameters, Fs) == 12, "Fs at byte 12");
QUENZEL_STATIC_ASSERT(offsetof(FilterParameters, dF) == 28, "no gaps: dF at byte 28");

/* Filters `length / 4` interleaved float32 samples at `samples` in place,
 * carrying history from the previous block. Trailing bytes of a length that
 * is not a multiple of 4 are left alone. Does nothing in bypass. */
QUENZEL_API void fnApplyFilterCallback(float* samples, uint32_t length) QUENZEL_NOEXCEPT;

/* Copies the parameter set given last (accepted or not) into `parameters`. */
QUENZEL_API void fnFiltersGetParameters(FilterParameters* parameters) QUENZEL_NOEXCEPT;

/* Reserved: reads no argument, changes nothing, returns 0. */
QUENZEL_API int32_t fnFiltersSendCommand(void) QUENZEL_NOEXCEPT;

/* Stores, validates and designs. A valid set installs a new kernel and
 * clears the history; an invalid one turns bypass on and keeps the old kernel. */
QUENZEL_API void fnFiltersSetParameters(const FilterParameters* parameters) QUENZEL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUENZEL_H */
