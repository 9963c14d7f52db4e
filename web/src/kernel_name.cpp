// The page shows, and its tests check, which convolution kernel this module
// runs: "wasm_simd" in the SIMD build, "reference" in the scalar one.
#include "filter/kernel_paths.h"

#define QUENZEL_WEB_API extern "C" __attribute__((visibility("default")))

QUENZEL_WEB_API const char* quenzel_web_kernel_name() noexcept {
    const quenzel::ConvolveKernel selected = quenzel::SelectedConvolveKernel();
    for (const quenzel::KernelPath& p : quenzel::KernelPaths())
        if (p.kernel == selected) return p.name;
    return "unknown";
}
