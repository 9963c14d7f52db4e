// The convolution kernel is chosen once, when the host loads the plugin, so
// that no audio callback pays for CPU detection and no two instances race to
// make the choice.
#include "filter/kernel_paths.h"

namespace {

__attribute__((constructor)) void ChooseKernelAtLoad() {
    quenzel::ChooseConvolveKernel();
}

}  // namespace
