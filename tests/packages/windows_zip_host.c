// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* A Windows host built from the unzipped release alone: its headers and its
 * two import libraries. Run from the unzipped tree, it loads Quenzel.dll and
 * quenzel_engine.dll from there, finds the host library's four exports at
 * their fixed ordinals, reads quenzel_engine.dll's version block (the
 * library's own version, as quenzel_version says), and filters one block
 * through both DLLs, which must agree bit for bit. */
#include <quenzel.h>
#include <quenzel_engine.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int Fail(const char* what) {
    fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

/* The FileVersion string of a loaded module's version block, or NULL. */
static const char* FileVersion(HMODULE module) {
    static char text[256];
    char path[MAX_PATH];
    GetModuleFileNameA(module, path, sizeof path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    static char block[4096];
    if (size == 0 || size > sizeof block || !GetFileVersionInfoA(path, 0, size, block)) return NULL;
    char* value = NULL;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\StringFileInfo\\040904b0\\FileVersion", (void**)&value,
                        &length) ||
        length == 0)
        return NULL;
    snprintf(text, sizeof text, "%s", value);
    return text;
}

int main(void) {
    char path[MAX_PATH];
    HMODULE host = GetModuleHandleA("Quenzel.dll");
    HMODULE engine = GetModuleHandleA("quenzel_engine.dll");
    if (!host || !engine) return Fail("Quenzel.dll and quenzel_engine.dll are not loaded");
    GetModuleFileNameA(host, path, sizeof path);
    printf("loaded %s\n", path);
    GetModuleFileNameA(engine, path, sizeof path);
    printf("loaded %s\n", path);
    const char* version = FileVersion(engine);
    if (!version || strcmp(version, quenzel_version()) != 0)
        return Fail("quenzel_engine.dll has no version block with its version");
    printf("quenzel_engine.dll version block: %s\n", version);

    const FARPROC by_ordinal[4] = {
        GetProcAddress(host, MAKEINTRESOURCEA(1)), GetProcAddress(host, MAKEINTRESOURCEA(2)),
        GetProcAddress(host, MAKEINTRESOURCEA(3)), GetProcAddress(host, MAKEINTRESOURCEA(4))};
    const FARPROC by_name[4] = {GetProcAddress(host, "fnApplyFilterCallback"),
                                GetProcAddress(host, "fnFiltersGetParameters"),
                                GetProcAddress(host, "fnFiltersSendCommand"),
                                GetProcAddress(host, "fnFiltersSetParameters")};
    for (int i = 0; i < 4; ++i) {
        if (!by_name[i] || by_name[i] != by_ordinal[i])
            return Fail("an export is not at its ordinal");
    }

    FilterParameters p = {2, Bandpass, Kaiser, 48000.0f, 300.0f, 3400.0f, 1.0f, 200.0f};
    fnFiltersSetParameters(&p);
    FilterParameters back;
    fnFiltersGetParameters(&back);
    if (memcmp(&back, &p, sizeof p) != 0)
        return Fail("fnFiltersGetParameters does not return the set");

    QuenzelStatus status = QUENZEL_BAD_ARGUMENT;
    QuenzelFilter* filter = quenzel_filter_create(&p, &status);
    if (!filter || status != QUENZEL_OK) return Fail("the engine refuses the host's set");

    enum { kFrames = 4096 };
    static float host_block[2 * kFrames], engine_block[2 * kFrames];
    host_block[0] = 1.0f;  /* impulse, left */
    host_block[3] = -0.5f; /* half a step later, right */
    memcpy(engine_block, host_block, sizeof host_block);
    fnApplyFilterCallback(host_block, (uint32_t)sizeof host_block);
    quenzel_filter_process(filter, engine_block, engine_block, kFrames);
    if (memcmp(host_block, engine_block, sizeof host_block) != 0) {
        return Fail("Quenzel.dll and quenzel_engine.dll differ on the same block");
    }
    int nonzero = 0;
    for (int i = 0; i < 2 * kFrames; ++i) nonzero += host_block[i] != 0.0f;
    if (nonzero < quenzel_filter_tap_count(filter)) return Fail("the block came back unfiltered");
    printf("quenzel %s: %d taps, both DLLs agree on %d frames\n", quenzel_version(),
           (int)quenzel_filter_tap_count(filter), kFrames);
    quenzel_filter_free(filter);
    return 0;
}
