// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* quenzel_status_message in C: here a QuenzelStatus is an int, so any value
 * a caller passes (from C, ctypes or WebAssembly) is well defined and gets
 * the text for an unknown status. */
#include "quenzel_engine.h"

const char* QuenzelStatusText(int status);
const char* QuenzelStatusIdentifier(int status);
const char* QuenzelFieldIdentifier(int field);

const char* quenzel_status_message(QuenzelStatus status) {
    return QuenzelStatusText((int)status);
}

const char* quenzel_status_name(QuenzelStatus status) {
    return QuenzelStatusIdentifier((int)status);
}

const char* quenzel_field_name(QuenzelField field) {
    return QuenzelFieldIdentifier((int)field);
}
