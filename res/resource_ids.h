// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
/* Resource and control ids of Quenzel.dll, shared by quenzel.rc and the
 * Windows host tests. Plain #defines: windres reads this file too. */
#ifndef QUENZEL_RESOURCE_IDS_H
#define QUENZEL_RESOURCE_IDS_H

#define IDV_QUENZEL_VERSION 1
#define IDD_QUENZEL_ABOUT 101
#define IDD_QUENZEL_WRONG_PARAMETER 102
#define IDI_QUENZEL 103

/* Controls of the "Wrong Filter Parameter" dialog (OK is IDOK, 1). */
#define IDC_QUENZEL_MESSAGE 1000
#define IDC_QUENZEL_ICON (-1)

#endif
