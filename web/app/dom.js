// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The page's one lookup of its elements, by id.

export const $ = (id) => document.getElementById(id);
