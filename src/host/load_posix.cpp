// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Outside Windows the loader has no DllMain; a load-time constructor runs the
// same initialisation once, before the host can call any export.
#include "host/host_filter.h"

namespace {

__attribute__((constructor)) void InitialiseAtLoad() {
    quenzel::InitialiseFilterState();
}

}  // namespace
