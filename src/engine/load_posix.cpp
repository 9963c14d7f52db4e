// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The kernel is chosen once, when the engine library is loaded, so that no
// filter pays for detection and no two threads race to make the choice.
#include "filter/kernel_paths.h"

namespace {

__attribute__((constructor)) void ChooseKernelAtLoad() {
    quenzel::ChooseConvolveKernel();
}

}  // namespace
