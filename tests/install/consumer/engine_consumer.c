// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* Two engine filters from the installed library, in plain C: a set's kernel
 * against the host library's, and two streams kept apart. */
#include <math.h>
#include <quenzel_engine.h>
#include <stdio.h>
#include <string.h>

#define FRAMES 256

static int Fail(const char* what) {
    fprintf(stderr, "engine consumer (C): %s\n", what);
    return 1;
}

int main(void) {
    FilterParameters p = {2, Bandpass, Kaiser, 48000.0f, 300.0f, 3400.0f, 1.0f, 400.0f};
    const char* message = NULL;
    QuenzelFilter* stereo = quenzel_filter_new(&p, &message);
    float impulse[2 * FRAMES];
    float mono[FRAMES];
    QuenzelFilter* identity;
    const float one = 1.0f;
    int i;

    if (stereo == NULL) return Fail(message);
    if (quenzel_filter_channels(stereo) != 2) return Fail("wrong channel count");
    if (quenzel_filter_latency(stereo) != (quenzel_filter_tap_count(stereo) - 1) / 2)
        return Fail("latency is not the centre tap");

    /* An impulse on the left channel gives back the taps there, silence on the right. */
    memset(impulse, 0, sizeof impulse);
    impulse[0] = 1.0f;
    quenzel_filter_process(stereo, impulse, impulse, FRAMES);
    for (i = 0; i < FRAMES && i < quenzel_filter_tap_count(stereo); ++i) {
        if (impulse[2 * i] != quenzel_filter_taps(stereo)[i] || impulse[2 * i + 1] != 0.0f)
            return Fail("the impulse response is not the taps");
    }

    identity = quenzel_filter_new_with_taps(&one, 1, 1, &message);
    if (identity == NULL) return Fail(message);
    for (i = 0; i < FRAMES; ++i) mono[i] = sinf((float)i);
    quenzel_filter_process(identity, mono, mono, FRAMES);
    for (i = 0; i < FRAMES; ++i)
        if (mono[i] != sinf((float)i)) return Fail("a one-tap unit filter changed its input");

    p.Gain = 0.0f;
    if (quenzel_filter_new(&p, &message) != NULL || strncmp(message, "Wrong gain", 10) != 0)
        return Fail("a rejected set was not reported");

    quenzel_filter_free(stereo);
    quenzel_filter_free(identity);
    printf("engine consumer (C): ok, version %s\n", quenzel_version());
    return 0;
}
