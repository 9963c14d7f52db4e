// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* Loads the installed library as a host would and checks the load-time
 * default filter and bypass, in plain C. */
#include <math.h>
#include <quenzel.h>
#include <stdio.h>
#include <string.h>

#define FRAMES 64

static int Fail(const char* what) {
    fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

int main(void) {
    FilterParameters p;
    float block[FRAMES];
    float sum = 0.0f;
    int i;

    fnFiltersGetParameters(&p);
    if (p.Channels != 1 || p.FilterType != Lowpass || p.WindowType != Rectangular ||
        p.Fs != 44100.0f || p.Fc1 != 3000.0f || p.dF != 2000.0f)
        return Fail("unexpected load-time defaults");
    if (fnFiltersSendCommand() != 0) return Fail("fnFiltersSendCommand did not return 0");

    /* The default lowpass: a 45-tap kernel normalised to 1 at DC. */
    memset(block, 0, sizeof block);
    block[0] = 1.0f;
    fnApplyFilterCallback(block, (uint32_t)sizeof block);
    for (i = 0; i < FRAMES; ++i) sum += block[i];
    if (block[45] != 0.0f || block[44] == 0.0f || fabsf(sum - 1.0f) > 1e-5f)
        return Fail("the default kernel is not a 45-tap unit-gain lowpass");

    /* A rejected set turns bypass on: the block passes unchanged. */
    p.Fc1 = 0.0f;
    fnFiltersSetParameters(&p);
    memset(block, 0, sizeof block);
    block[3] = 0.5f;
    fnApplyFilterCallback(block, (uint32_t)sizeof block);
    if (block[3] != 0.5f || block[4] != 0.0f) return Fail("a rejected set did not bypass");

    puts("consumer: ok");
    return 0;
}
