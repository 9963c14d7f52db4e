#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# The Debian packages as a user meets them: their control data as Debian
# packages have it (a package per SONAME, Multi-Arch, symbols, no maintainer
# scripts, the host library without FFTW), installed with apt-get from the
# .deb files, used through the installed paths alone (the CLI, a C program
# built with pkg-config, the plugins found by lv2ls and listplugins), then
# purged, after which none of their files may be left.
#
#   tests/packages/install_test.sh DIR    (DIR holds the five .deb files)
#
# Needs root (it installs into the system) and refuses to touch a system
# where any of the packages is installed already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
debs_dir=$(cd "${1:?usage: install_test.sh DIR_WITH_DEBS}" && pwd)
packages=(libquenzel1 libquenzel-engine1 libquenzel-dev quenzel quenzel-plugins)
version=$(head -n 1 "$here/../../VERSION")

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root: it installs the packages with apt-get"
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
    fail "$p is installed already; purge it first"
  fi
done
mapfile -t debs < <(for p in "${packages[@]}"; do ls "$debs_dir/${p}_${version}_"*.deb; done)
[ ${#debs[@]} -eq ${#packages[@]} ] || fail "expected ${packages[*]} $version in $debs_dir"

echo "== control data"
control() { dpkg-deb -f "$debs_dir/${1}_${version}_"*.deb "$2"; }
members() { dpkg-deb --ctrl-tarfile "$debs_dir/${1}_${version}_"*.deb | tar -t | sed 's#^\./##' | grep . | sort | tr '\n' ' '; }
for p in libquenzel1 libquenzel-engine1 libquenzel-dev; do
  [ "$(control "$p" Multi-Arch)" = same ] || fail "$p is not Multi-Arch: same"
done
for p in libquenzel1 libquenzel-engine1; do
  [ "$(members "$p")" = "control md5sums shlibs symbols triggers " ] || fail "$p control members: $(members "$p")"
done
for p in libquenzel-dev quenzel quenzel-plugins; do
  [ "$(members "$p")" = "control md5sums " ] || fail "$p has maintainer scripts or triggers: $(members "$p")"
done
control libquenzel1 Depends | grep -q fftw && fail "libquenzel1 depends on FFTW: $(control libquenzel1 Depends)"
control libquenzel-engine1 Depends | grep -q libfftw3-single3 || fail "libquenzel-engine1 does not depend on FFTW"
# Each package its own synopsis, and long descriptions as apt wraps them.
synopses=$(for p in "${packages[@]}"; do control "$p" Description | head -n 1; done | sort -u | wc -l)
[ "$synopses" = ${#packages[@]} ] || fail "the packages share a synopsis"
for p in "${packages[@]}"; do
  control "$p" Description | tail -n +2 | grep -q '^  ' && fail "$p: a long description line starts with two spaces"
done

work=$(mktemp -d)
purge() { apt-get -o DPkg::Lock::Timeout=900 purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true; }
trap 'purge; rm -rf "$work"' EXIT
# Only the system's defaults: no search path of a build tree.
unset LV2_PATH LADSPA_PATH LD_LIBRARY_PATH PKG_CONFIG_PATH

# Every path the packages hold, and which of them the system had before.
for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }'; done |
  sed 's#/$##' | grep . | sort -u >"$work/paths"
while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/paths" >"$work/before" || true

echo "== apt-get install ${debs[*]##*/}"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
  --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
for p in "${packages[@]}"; do dpkg -L "$p"; done | sort -u >"$work/files"
echo "   $(wc -l <"$work/files") paths installed"

echo "== /usr/share/doc"
for p in "${packages[@]}"; do
  doc=/usr/share/doc/$p
  [ -f "$doc/README.md.gz" ] || fail "$doc has no README.md.gz"
  zcat "$doc/changelog.gz" | head -n 1 | grep -q "^quenzel ($version) " || fail "$doc/changelog.gz does not start with $version"
  [ "$(zcat "$doc/changelog.gz" | grep -c '^quenzel (')" -ge 2 ] || fail "$doc/changelog.gz is not the project's whole changelog"
done
for p in libquenzel-engine1 quenzel; do
  grep -qx "License: GPL-2+" "/usr/share/doc/$p/copyright" || fail "$p links FFTW but its copyright has no GPL-2+ paragraph"
done
grep -q "GPL" /usr/share/doc/libquenzel1/copyright && fail "libquenzel1's copyright names the GPL, but it links no FFTW"
ldd /usr/lib/*/libquenzel.so.1 | grep -q fftw && fail "libquenzel.so.1 loads FFTW"
# The man page dated as the changelog's top entry, not the day of the build.
month=$(date -u -d "$(zcat /usr/share/doc/quenzel/changelog.gz | sed -n 's/^ -- .*>  //p' | head -n 1)" '+%B %Y')
zcat /usr/share/man/man1/quenzel.1.gz | grep '^\.TH' | grep -q "\"$month\"" ||
  fail "the man page is not dated $month: $(zcat /usr/share/man/man1/quenzel.1.gz | grep '^\.TH')"

echo "== quenzel -V"
[ "$(command -v quenzel)" = /usr/bin/quenzel ] || fail "quenzel is not /usr/bin/quenzel"
quenzel -V | tee "$work/version"
grep -qx "quenzel $version" "$work/version" || fail "quenzel -V does not say $version"

echo "== quenzel filter"
# 200 Hz on the left, 9 kHz on the right, through a 2 kHz lowpass: the left
# passes, the right is stopped (what is left of it is the clicks where the
# tone starts and stops).
sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 1 sine 200 sine 9000 vol 0.5
quenzel filter "$work/in.wav" "$work/out.wav" --type lowpass --fc1 2k --df 500 --window hamming
[ "$(soxi -s "$work/out.wav")" = 48000 ] || fail "the filtered file does not have the input's 48000 frames"
peak() { sox "$work/out.wav" -n remix "$1" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
left=$(peak 1) right=$(peak 2)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(l > 0.45 && l < 0.55 && r < 0.1) }' ||
  fail "lowpass peaks: 200 Hz $left, 9 kHz $right (input 0.5 each)"
echo "   peaks out of 0.5 in: 200 Hz $left, 9 kHz $right"

echo "== cc \$(pkg-config --cflags --libs quenzel-engine)"
pkg-config --modversion quenzel-engine | grep -qx "$version" || fail "quenzel-engine.pc is not $version"
for pc in quenzel quenzel-engine; do
  flags=$(pkg-config --cflags --libs "$pc" | xargs)
  [ "$flags" = "-l$(echo "$pc" | tr - _)" ] || fail "pkg-config --cflags --libs $pc: '$flags', not the plain -l flag"
done
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror "$here/engine_consumer.c" -o "$work/consumer" $(pkg-config --cflags --libs quenzel-engine)
ldd "$work/consumer" | grep -Eq "libquenzel_engine.so.1 => (/usr)?/lib/" || fail "consumer does not load the installed engine"
"$work/consumer"

echo "== lv2ls, listplugins"
lv2ls >"$work/lv2"
grep -qx "urn:quenzel:lv2:mono" "$work/lv2" && grep -qx "urn:quenzel:lv2:stereo" "$work/lv2" ||
  fail "lv2ls does not list urn:quenzel:lv2:mono and :stereo"
# Debian's listplugins searches a literal "DEFAULT_LADSPA_PATH" when
# LADSPA_PATH is unset, so it gets the system directory hosts search.
LADSPA_PATH=/usr/lib/ladspa:/usr/local/lib/ladspa listplugins >"$work/ladspa"
grep -q "quenzel_ladspa.so" "$work/ladspa" || fail "listplugins does not find quenzel_ladspa.so"
grep -q "Quenzel FIR filter (stereo)" "$work/ladspa" || fail "listplugins lacks the stereo plugin"
grep -hE "urn:quenzel|quenzel_ladspa|Quenzel FIR" "$work/lv2" "$work/ladspa" | sed 's/^/   /'

echo "== Ardour's VST3 scanner, the CLAP entry"
# The scanner Ardour runs on every bundle it finds in /usr/lib/vst3.
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || fail "no $scanner (Debian: ardour)"
(cd "$work" && HOME=$work LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" /usr/lib/vst3/quenzel.vst3 >"$work/vst3" 2>&1) ||
  { cat "$work/vst3" >&2; fail "Ardour's VST3 scanner fails on /usr/lib/vst3/quenzel.vst3"; }
for name in "Quenzel FIR filter (mono)" "Quenzel FIR filter (stereo)"; do
  grep -rqF "$name" "$work" --include='*.v3i' || fail "Ardour's VST3 scanner does not list $name"
done
nm -D --defined-only /usr/lib/clap/quenzel.clap | grep -qw clap_entry || fail "/usr/lib/clap/quenzel.clap exports no clap_entry"
echo "   /usr/lib/vst3/quenzel.vst3: both plugins scanned; /usr/lib/clap/quenzel.clap: clap_entry"

echo "== apt-get purge"
apt-get -o DPkg::Lock::Timeout=900 purge -y -qq "${packages[@]}" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get purge"; }
while read -r path; do [ -e "$path" ] && echo "$path"; done <"$work/paths" >"$work/after" || true
if ! cmp -s "$work/before" "$work/after"; then
  comm -13 "$work/before" "$work/after" | sed 's/^/   left behind: /' >&2
  fail "paths left after purge"
fi
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$p is $status after purge"
done
echo "ok: installed, used and purged without a trace"
