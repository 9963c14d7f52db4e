#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# Creates the wine prefix the Windows tests share, once: the first start of
# wine takes seconds, and parallel tests must not race to create it.
#   wine_prefix.sh WINE PREFIX
set -eu
wine=$1
prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$prefix/.quenzel-ready" ] && exit 0
mkdir -p "$prefix"
"$wine" wineboot -i
# CI has no display. Wine's null graphics driver still creates windows and
# dialogs (with real fonts and metrics); it only draws nothing.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
# Wine's own fonts (MS Sans Serif of the dialogs, Marlett of the caption
# buttons) are not always found in its data directory; the prefix gets copies.
if [ -d /usr/share/wine/fonts ]; then
  cp /usr/share/wine/fonts/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
fi
touch "$prefix/.quenzel-ready"
