#!/bin/sh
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
touch "$prefix/.quenzel-ready"
