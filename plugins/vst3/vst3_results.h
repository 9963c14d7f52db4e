// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// travesty's result codes as v3_result values. On Windows they are COM's
// HRESULTs, enumerators above INT32_MAX that a plain conversion to the
// int32_t v3_result warns about; the bits are what every host compares.
#pragma once

#include <travesty/base.h>

#include <cstdint>

namespace quenzel::vst3 {

constexpr v3_result Result(uint32_t code) noexcept {
    return static_cast<v3_result>(code);
}

constexpr v3_result Ok = V3_OK;
constexpr v3_result False = V3_FALSE;
constexpr v3_result NoInterface = Result(V3_NO_INTERFACE);
constexpr v3_result InvalidArgument = Result(V3_INVALID_ARG);
constexpr v3_result NotImplemented = Result(V3_NOT_IMPLEMENTED);
constexpr v3_result InternalError = Result(V3_INTERNAL_ERR);
constexpr v3_result NoMemory = Result(V3_NOMEM);

}  // namespace quenzel::vst3
