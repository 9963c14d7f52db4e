// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The Windows loader's entry point. The C runtime has already constructed
// the module's statics when it calls us, and destroys them (releasing the
// coefficients) only after we have returned for DLL_PROCESS_DETACH.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "filter/kernel_paths.h"
#include "host/host_filter.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Detach and the thread notifications leave the state alone; the
    // reserved pointer means nothing to us and is never read.
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    quenzel::InitialiseFilterState();
#if defined(QUENZEL_FORCED_CONVOLVE_PATH)
    // A test build: every block takes this path, whatever the CPU offers.
    if (!quenzel::ForceConvolvePath(quenzel::ConvolvePath::QUENZEL_FORCED_CONVOLVE_PATH))
        return FALSE;
#endif
    return TRUE;
}
