// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* Any int can reach quenzel_status_message from C, where an enum is just an
 * integer; C++ may not even form such a value. */
#include "quenzel_engine.h"

const char* StatusMessageOfInt(int value);

const char* StatusMessageOfInt(int value) {
    return quenzel_status_message((QuenzelStatus)value);
}
