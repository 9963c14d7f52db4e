# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Debian's Chromium, headless, driven by Debian's chromedriver through
selenium: the page as a user's browser runs it."""
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def chromium_path():
    found = os.environ.get("QUENZEL_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not found:
        raise RuntimeError("no chromium on PATH (./dev deps installs Debian's chromium and chromium-driver)")
    return found


def chromedriver_path():
    found = os.environ.get("QUENZEL_CHROMEDRIVER") or shutil.which("chromedriver")
    if not found:
        raise RuntimeError("no chromedriver on PATH (Debian package chromium-driver)")
    return found


class Browser:
    """One Chromium with a profile and a download folder of its own."""

    def __init__(self, width=1280, height=1000, dark=False):
        self.profile = tempfile.mkdtemp(prefix="quenzel-chromium-")
        self.downloads = tempfile.mkdtemp(prefix="quenzel-downloads-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium_path()
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                     "--autoplay-policy=no-user-gesture-required", "--force-device-scale-factor=1"):
            options.add_argument(flag)
        if dark:
            options.add_argument("--force-dark-mode")
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            # Chromium's sandbox does not start as root; users are not root.
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(chromedriver_path()), options=options)
        self.driver.set_script_timeout(120)
        # Headless downloads go where they are told only after this.
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def open(self, url, timeout=30):
        self.driver.get(url)
        WebDriverWait(self.driver, timeout).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'") or self.page_errors())
        errors = self.page_errors()
        if errors:
            raise AssertionError("the page failed to start:\n" + "\n".join(errors))

    def page_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)
