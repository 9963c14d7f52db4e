#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Input to redraw in the page, in headless Chromium: the median time from a
key press on the Fc1 slider to the plots drawn anew, for kernels of 45 to
1,000,001 taps (every other design step runs in the page's design worker).
Also how many of a burst of key presses were drawn: a newer input cancels
the work of an older one.

  web/bench/redraw_bench.py SITE_DIR [PRESSES]
"""
import pathlib
import statistics
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE.parent), str(HERE.parent / "tests")]

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

from browser import Browser  # noqa: E402
from conftest import open_page  # noqa: E402
from serve import serve_in_background  # noqa: E402

# (label, query): Kaiser designs of growing length at 44.1 kHz.
CASES = [
    ("45", "?type=lowpass&window=rectangular&fs=44100&fc1=3000&df=2000"),
    ("2205", "?type=lowpass&window=kaiser&fs=44100&fc1=3000&df=200"),
    ("22051", "?type=lowpass&window=kaiser&fs=44100&fc1=3000&df=20"),
    ("1000001", "?type=lowpass&window=kaiser&fs=44100&fc1=3000&df=200&rule=taps&taps=1000001"),
]


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web/site"
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    server, url = serve_in_background(site)
    browser = Browser()
    driver = browser.driver
    try:
        print(driver.capabilities.get("browserVersion", ""), file=sys.stderr)
        print("| taps | input to redraw, median | slowest | figures after | burst of 5 keys: drawn |")
        print("|---:|---:|---:|---:|---:|")
        for label, query in CASES:
            open_page(browser, url, None)
            driver.get(url + query)
            driver.execute_script("return new Promise((r) => { const c = () => document.body.dataset.ready ? r() : setTimeout(c, 10); c(); })")
            driver.execute_script("return quenzel.idle()")
            assert driver.find_element(By.ID, "fig-taps").text == label, driver.find_element(By.ID, "fig-taps").text
            slider = driver.find_element(By.ID, "fc1-slider")
            figures = []
            for _ in range(presses):
                driver.execute_script("quenzel.timings.length = 0")
                slider.send_keys(Keys.ARROW_RIGHT)
                start = driver.execute_script("return performance.now()")
                driver.execute_script("return quenzel.idle()")
                figures.append(driver.execute_script("return performance.now()") - start)
            times = driver.execute_script("return quenzel.timings.slice()")
            redraws = []
            for _ in range(presses):
                driver.execute_script("quenzel.timings.length = 0")
                slider.send_keys(Keys.ARROW_LEFT)
                driver.execute_script("return quenzel.idle()")
                redraws.append(driver.execute_script("return quenzel.timings[0]"))
            before = int(driver.execute_script("return document.body.dataset.drawn"))
            for _ in range(5):
                slider.send_keys(Keys.ARROW_RIGHT)
            driver.execute_script("return quenzel.idle()")
            drawn = int(driver.execute_script("return document.body.dataset.drawn")) - before
            del times
            print(f"| {int(label):,} | {statistics.median(redraws):.1f} ms | {max(redraws):.1f} ms | "
                  f"{statistics.median(figures):.0f} ms | {drawn} |")
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    main()
