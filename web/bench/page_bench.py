#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Whole-stream speed in the page: quenzel.filter (the engine in the page's
worker) on 30 s of stereo at 44.1 kHz through a 1103-tap bandpass, on the
SIMD and the scalar build, in headless Chromium. Best of five runs.

  web/bench/page_bench.py SITE_DIR
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE.parent), str(HERE.parent / "tests")]

from browser import Browser  # noqa: E402
from conftest import open_page  # noqa: E402
from serve import serve_in_background  # noqa: E402

SECONDS = 30
RUN = """
  const [seconds, done] = arguments;
  const p = {type: 2, window: 4, fs: 44100, fc1: 300, fc2: 3400, gain: 1, df: 400, channels: 2};
  const x = new Float32Array(44100 * seconds * 2);
  for (let i = 0; i < x.length; ++i) x[i] = Math.sin(i * 0.01);
  const taps = quenzel.design(p).taps.length;
  (async () => {
    const times = [];
    for (let k = 0; k < 5; ++k) {
      const start = performance.now();
      await quenzel.filter(p, x, 2);
      times.push((performance.now() - start) / 1000);
    }
    done({taps, times, kernel: quenzel.kernel});
  })();"""


def main():
    server, url = serve_in_background(sys.argv[1] if len(sys.argv) > 1 else "build/web/site")
    browser = Browser()
    try:
        print(browser.driver.capabilities.get("browserVersion", ""), file=sys.stderr)
        print("| build | kernel | taps | 30 s stereo | × real time | Gtap/s |")
        print("|---|---|---:|---:|---:|---:|")
        for build in ("simd", "scalar"):
            open_page(browser, url, build)
            r = browser.driver.execute_async_script(RUN, SECONDS)
            best = min(r["times"])
            rate = r["taps"] * 44100 * SECONDS * 2 / best / 1e9
            print(f"| {build} | {r['kernel']} | {r['taps']} | {best:.2f} s | {SECONDS / best:.0f}× | {rate:.2f} |")
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    main()
