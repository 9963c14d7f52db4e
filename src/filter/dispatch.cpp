// The one place a convolution kernel is chosen.
#include "filter/convolve.h"

namespace quenzel {

namespace {

#if defined(QUENZEL_X86_KERNELS)
bool CpuHasAvx2() {
    // Also confirms that the OS saves the ymm registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

ConvolveKernel DetectKernel() {
#if defined(QUENZEL_X86_KERNELS)
    return CpuHasAvx2() ? ConvolveAvx2 : ConvolveSse2;
#else
    return ConvolveReference;
#endif
}

// Set once at load (ChooseConvolveKernel), so no block pays for detection
// or for the guard of a function-local static.
ConvolveKernel detectedKernel = nullptr;
ConvolveKernel forcedKernel = nullptr;

}  // namespace

ConvolveKernel ConvolveKernelFor(ConvolvePath path) {
    switch (path) {
        case ConvolvePath::Reference:
            return ConvolveReference;
#if defined(QUENZEL_X86_KERNELS)
        case ConvolvePath::Sse2:
            return ConvolveSse2;
        case ConvolvePath::Avx2:
            return CpuHasAvx2() ? ConvolveAvx2 : nullptr;
#endif
        default:
            return nullptr;
    }
}

void ChooseConvolveKernel() {
    detectedKernel = DetectKernel();
}

ConvolveKernel SelectedConvolveKernel() {
    if (forcedKernel != nullptr) return forcedKernel;
    return detectedKernel != nullptr ? detectedKernel : DetectKernel();
}

bool ForceConvolvePath(ConvolvePath path) {
    const ConvolveKernel kernel = ConvolveKernelFor(path);
    if (kernel == nullptr) return false;
    forcedKernel = kernel;
    return true;
}

void ResetConvolvePath() { forcedKernel = nullptr; }

}  // namespace quenzel
