// The engine DLL's entry point: the kernel is chosen once, at load.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "filter/kernel_paths.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) quenzel::ChooseConvolveKernel();
    return TRUE;
}
