// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine DLL's entry point: the kernel is chosen once, at load.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "filter/kernel_paths.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    quenzel::ChooseConvolveKernel();
#if defined(QUENZEL_FORCED_CONVOLVE_PATH)
    // A test build: every block takes this path, whatever the CPU offers.
    if (!quenzel::ForceConvolvePath(quenzel::ConvolvePath::QUENZEL_FORCED_CONVOLVE_PATH))
        return FALSE;
#endif
    return TRUE;
}
