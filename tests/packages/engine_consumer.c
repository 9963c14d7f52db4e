// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* A program built against the installed libquenzel-dev alone (pkg-config
 * quenzel-engine): an impulse through the engine's default filter must come
 * back as its taps, and a rejected set must say why by its status code. */
#include <quenzel_engine.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    FilterParameters p;
    quenzel_default_parameters(&p);
    p.Channels = 1;
    QuenzelStatus status = QUENZEL_BAD_ARGUMENT;
    QuenzelFilter* filter = quenzel_filter_create(&p, &status);
    if (!filter || status != QUENZEL_OK) {
        fprintf(stderr, "default filter refused: %s\n", quenzel_status_message(status));
        return 1;
    }
    int32_t taps = quenzel_filter_tap_count(filter);
    float in[512] = {1.0f};
    float out[512];
    quenzel_filter_process(filter, in, out, 512);
    if (taps < 1 || taps > 512 ||
        memcmp(out, quenzel_filter_taps(filter), (size_t)taps * sizeof(float)) != 0) {
        fprintf(stderr, "the impulse response is not the %d taps\n", (int)taps);
        return 1;
    }
    quenzel_filter_free(filter);

    p.Fc1 = -1.0f;
    if (quenzel_filter_create(&p, &status) != NULL || status != QUENZEL_BAD_FC1) {
        fprintf(stderr, "Fc1 -1 not refused as QUENZEL_BAD_FC1 (status %d)\n", (int)status);
        return 1;
    }
    printf("quenzel %s: %d taps, impulse response exact; Fc1 -1 refused\n", quenzel_version(),
           (int)taps);
    return 0;
}
