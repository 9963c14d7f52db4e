# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The page as a person uses it, in a real Chromium: controls redraw the
plots and figures, a rejected set shows the library's message, the taps
download in every format, and a WAV file made by sox is dropped, filtered,
downloaded and compared with the native engine."""
import base64
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import time

import numpy as np
import pytest
import scipy.io.wavfile
import scipy.signal
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import from_b64, open_page

BANDPASS = {"type": 2, "window": 4, "fs": 44100.0, "fc1": 300.0, "fc2": 3400.0, "gain": 1.0, "df": 400.0,
            "channels": 1}


@pytest.fixture(scope="module")
def page(browser, base_url):
    # What a user grants when the browser asks about the clipboard.
    browser.driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": base_url.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    open_page(browser, base_url)
    return browser


def el(page, id_):
    return page.driver.find_element(By.ID, id_)


def designs(page):
    return int(page.driver.execute_script("return document.body.dataset.designs"))


def set_controls(page, values):
    """Types into the controls as a user would (those that do not show the
    value yet); waits for the redesign."""
    before = designs(page)
    changed = False
    for id_, value in values.items():
        text = f"{value:g}" if isinstance(value, float) else str(value)
        field = el(page, id_)
        if field.get_attribute("value") == text:
            continue
        changed = True
        if field.tag_name == "select":
            Select(field).select_by_value(text)
        elif text == "":
            field.send_keys(Keys.CONTROL, "a", Keys.BACKSPACE)
        else:
            field.send_keys(Keys.CONTROL, "a")
            field.send_keys(text)
    if not changed:
        return
    settle(page)


def settle(page):
    """Waits until the latest input is designed, drawn and its figures shown."""
    page.driver.execute_script("return quenzel.idle()")


def show(page, p):
    set_controls(page, {"type": p["type"], "window": p["window"], "fs": p["fs"], "fc1": p["fc1"],
                        "fc2": p["fc2"], "df": p["df"], "gain": p["gain"], "channels": p["channels"]})


def snapshot(page, plot):
    return page.driver.execute_script(f"return document.querySelector('#plot-{plot} canvas').toDataURL()")


def response_figures(taps, p):
    """-3 dB points and the stopband peak from scipy, on a fine grid."""
    w, h = scipy.signal.freqz(taps.astype(np.float64), worN=1 << 20, fs=p["fs"])
    m = np.abs(h)
    level = p["gain"] * 10 ** (-3 / 20)
    above = m >= level
    edges = np.flatnonzero(above[1:] != above[:-1])
    crossings = [w[i] + (level - m[i]) / (m[i + 1] - m[i]) * (w[i + 1] - w[i]) for i in edges]
    stop = (w <= p["fc1"] - p["df"] / 2) | (w >= p["fc2"] + p["df"] / 2)
    return crossings, 20 * np.log10(m[stop].max())


def hz_values(text):
    return [float(v) * (1000 if unit == "kHz" else 1) for v, unit in re.findall(r"([\d.]+) (k?Hz)", text)]


def test_controls_redraw_the_plots_and_figures(page, native):
    assert el(page, "fig-taps").text == "45"  # the host's default filter
    pictures = {plot: snapshot(page, plot) for plot in ("magnitude", "phase", "impulse", "step")}

    show(page, BANDPASS)
    want = native.design(BANDPASS)
    assert el(page, "fig-taps").text == str(want["taps"].size)
    assert el(page, "fig-latency").text.startswith(f"{want['latency']} frames")
    for plot, before in pictures.items():
        assert snapshot(page, plot) != before, f"the {plot} plot did not change"

    crossings, stopband_db = response_figures(want["taps"], BANDPASS)
    shown = hz_values(el(page, "fig-3db").text)
    assert len(shown) == len(crossings) == 2
    assert np.allclose(shown, crossings, atol=0.1)
    shown_stop = float(re.match(r"(-?[\d.]+) dB", el(page, "fig-stopband").text).group(1))
    assert shown_stop == pytest.approx(stopband_db, abs=0.1)

    # The keyboard moves a slider, and the design follows.
    fc2 = float(el(page, "fc2").get_attribute("value"))
    before = designs(page)
    el(page, "fc2-slider").send_keys(Keys.ARROW_RIGHT)
    WebDriverWait(page.driver, 10).until(lambda d: designs(page) > before)
    assert float(el(page, "fc2").get_attribute("value")) > fc2
    show(page, BANDPASS)


def test_a_rejected_set_shows_the_library_message_and_keeps_the_last_design(page, native):
    show(page, BANDPASS)
    taps_shown = el(page, "fig-taps").text
    set_controls(page, {"fc2": 30000})
    rejected = native.design({**BANDPASS, "fc2": 30000.0})
    assert not rejected["ok"]
    assert el(page, "verdict").is_displayed()
    assert el(page, "message").text == rejected["message"].strip()
    assert "22050 Hz" in el(page, "advice").text
    assert "stale" in el(page, "plots").get_attribute("class").split()
    assert el(page, "fc2").get_attribute("aria-invalid") == "true"
    assert el(page, "fig-taps").text == taps_shown, "the figures keep the last accepted design"

    set_controls(page, {"fc2": 3400})
    assert not el(page, "verdict").is_displayed()
    assert "stale" not in el(page, "plots").get_attribute("class").split()


def wait_for_download(folder, name, timeout=20):
    path = pathlib.Path(folder) / name
    deadline = time.time() + timeout
    while time.time() < deadline:
        if path.exists() and not list(pathlib.Path(folder).glob("*.crdownload")):
            return path
        time.sleep(0.05)
    raise AssertionError(f"{name} was not downloaded; the folder has {os.listdir(folder)}")


def parse_taps(kind, text):
    if kind == "text":
        return np.array(text.split(), dtype=np.float32)
    if kind == "csv":
        lines = text.strip().split("\n")
        assert lines[0] == "index,offset,tap"
        return np.array([line.split(",")[2] for line in lines[1:]], dtype=np.float32)
    if kind == "json":
        return np.array(json.loads(text)["taps"], dtype=np.float32)
    if kind == "c":
        body = re.search(r"quenzel_taps\[(\d+)\] = \{(.*?)\};", text, re.S)
        values = re.findall(r"(-?[\d.]+(?:e[-+]?\d+)?)f", body.group(2))
        assert len(values) == int(body.group(1))
        return np.array(values, dtype=np.float32)
    scope = {}
    exec(text, scope)  # the numpy line, run as a user would paste it
    return scope["h"]


@pytest.mark.parametrize("kind,extension", [("text", "txt"), ("csv", "csv"), ("json", "json"), ("c", "h"),
                                            ("numpy", "py")])
def test_the_taps_download_in_every_format(page, native, kind, extension):
    show(page, BANDPASS)
    page_taps = from_b64(page.driver.execute_script("return __toB64(quenzel.design(arguments[0]).taps)", BANDPASS))
    for old in pathlib.Path(page.downloads).iterdir():
        old.unlink()
    Select(el(page, "tap-format")).select_by_value(kind)
    el(page, "download-taps").click()
    text = wait_for_download(page.downloads, f"quenzel-taps.{extension}").read_text()
    page.driver.execute_script("document.getElementById('copy-status').textContent = ''")
    el(page, "copy-taps").click()
    WebDriverWait(page.driver, 10).until(lambda d: el(page, "copy-status").text)
    assert el(page, "copy-status").text == "Copied."
    copied = page.driver.execute_async_script(
        "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))")
    assert copied == text, "Copy puts on the clipboard what Download saves"
    taps = parse_taps(kind, text)
    assert taps.dtype == np.float32
    assert np.array_equal(taps.view(np.uint32), page_taps.view(np.uint32)), "every value reads back exactly"
    want = native.design(BANDPASS)["taps"]
    assert np.max(np.abs(taps.astype(np.float64) - want)) <= 1e-6 * np.max(np.abs(want))


@pytest.fixture(scope="module")
def sox_wav():
    if shutil.which("sox") is None:
        pytest.fail("sox is needed to make the test file (./dev deps installs it)")
    folder = tempfile.mkdtemp(prefix="quenzel-wav-")
    path = pathlib.Path(folder) / "noise and tone.wav"
    subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32", str(path),
                    "synth", "1.5", "whitenoise", "sine", "7000", "gain", "-6"], check=True)
    yield path
    shutil.rmtree(folder)


def drop_file(page, path):
    """Drops the file on the drop zone through a real DataTransfer."""
    page.driver.execute_script("""
        const [b64, name] = arguments;
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], name, {type: 'audio/wav'}));
        const zone = document.getElementById('drop');
        for (const type of ['dragenter', 'dragover', 'drop']) {
          zone.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
        }""", base64.b64encode(path.read_bytes()).decode(), path.name)


def test_a_dropped_wav_is_filtered_by_the_engine(page, native, sox_wav):
    show(page, BANDPASS)
    drop_file(page, sox_wav)
    WebDriverWait(page.driver, 60).until(
        lambda d: d.execute_script("return document.body.dataset.sound") in ("filtered", "failed"))
    assert page.driver.execute_script("return document.body.dataset.sound") == "filtered", \
        el(page, "sound-status").text
    assert "2 channels, 44100 Hz, 1.50 s" in el(page, "sound-info").text
    assert el(page, "channels").get_attribute("value") == "2"

    rate, x = scipy.io.wavfile.read(sox_wav)
    assert rate == 44100 and x.dtype == np.float32
    p = {**BANDPASS, "channels": 2}
    page_taps = from_b64(page.driver.execute_script("return __toB64(quenzel.design(arguments[0]).taps)", p))

    for old in pathlib.Path(page.downloads).iterdir():
        old.unlink()
    Select(el(page, "wav-format")).select_by_value("float32")
    el(page, "download-wav").click()
    out_rate, y = scipy.io.wavfile.read(wait_for_download(page.downloads, "noise and tone-quenzel.wav"))
    assert out_rate == 44100 and y.dtype == np.float32 and y.shape == x.shape
    # Bit for bit the engine's stream with the page's taps …
    exact = native.filter_with_taps(page_taps, x.reshape(-1), 2).reshape(x.shape)
    assert np.array_equal(y.view(np.uint32), exact.view(np.uint32))
    # … and, as `quenzel filter --host-latency` writes it from the native
    # design, equal but for the last bits of the taps' sines and cosines.
    host = native.filter(p, x.reshape(-1)).reshape(x.shape)
    assert np.max(np.abs(y - host)) <= 1e-6
    cli = os.environ.get("QUENZEL_CLI")
    if cli:
        out = pathlib.Path(page.downloads) / "cli.wav"
        subprocess.run([cli, "filter", str(sox_wav), str(out), "--host-latency", "-q", "--type", "bandpass",
                        "--window", "kaiser", "--fc1", "300", "--fc2", "3400", "--df", "400"], check=True)
        cli_rate, by_cli = scipy.io.wavfile.read(out)
        out.unlink()
        assert cli_rate == 44100 and by_cli.dtype == np.float32
        assert np.array_equal(by_cli.view(np.uint32), host.view(np.uint32)), "the CLI is the engine, bit for bit"

    Select(el(page, "wav-format")).select_by_value("pcm16")
    (pathlib.Path(page.downloads) / "noise and tone-quenzel.wav").unlink()
    el(page, "download-wav").click()
    pcm_rate, pcm = scipy.io.wavfile.read(wait_for_download(page.downloads, "noise and tone-quenzel.wav"))
    assert pcm_rate == 44100 and pcm.dtype == np.int16
    assert np.array_equal(pcm, np.clip(np.rint(y.astype(np.float64) * 32768), -32768, 32767).astype(np.int16))

    # A/B: playing and switching is the page's business, silently.
    el(page, "play").click()
    assert el(page, "play").text == "Stop"
    page.driver.find_element(By.CSS_SELECTOR, 'input[name="ab"][value="b"]').click()
    el(page, "play").click()
    assert el(page, "play").text == "Play"
    assert page.page_errors() == []

    screenshot = os.environ.get("QUENZEL_WEB_SCREENSHOT")
    if screenshot:
        save_screenshot(page, screenshot)


def save_screenshot(page, path):
    """The whole page at desktop width, for the README: the viewport made as
    tall as the page, so that it is drawn as a user sees it."""
    driver = page.driver
    driver.execute_script("window.scrollTo(0, 0); document.activeElement?.blur()")
    height = driver.execute_script("return document.documentElement.scrollHeight")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 1280, "height": height, "deviceScaleFactor": 1, "mobile": False})
    try:
        driver.execute_script("return new Promise((r) => setTimeout(r, 300))")
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    pathlib.Path(path).write_bytes(base64.b64decode(shot["data"]))


def test_readable_on_a_phone_and_in_the_dark(page):
    driver = page.driver
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        driver.execute_script("return new Promise((r) => setTimeout(r, 300))")
        widths = driver.execute_script("""
            return {page: document.documentElement.scrollWidth, view: window.innerWidth,
                    plots: [...document.querySelectorAll('.plot-area canvas')].map((c) => c.getBoundingClientRect().right)};""")
        assert widths["page"] <= widths["view"], "nothing scrolls sideways on a phone"
        assert all(right <= widths["view"] for right in widths["plots"])
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def background():
        rgb = driver.execute_script("return getComputedStyle(document.body).backgroundColor")
        r, g, b = (int(v) for v in re.findall(r"\d+", rgb)[:3])
        return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255

    try:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        assert background() < 0.2
        Select(el(page, "theme")).select_by_value("light")
        assert background() > 0.8, "the page's own choice wins over the system's"
        Select(el(page, "theme")).select_by_value("auto")
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    assert background() > 0.8


def test_file_work_rules_set_taps_and_beta(page, native):
    show(page, BANDPASS)
    driver = page.driver
    driver.find_element(By.CSS_SELECTOR, 'input[name="rule"][value="taps"]').click()
    set_controls(page, {"taps": 101, "beta": 8.5})
    want = native.design({**BANDPASS, "tapCount": 101, "beta": 8.5})
    assert el(page, "fig-taps").text == "101" and el(page, "fig-beta").text == "8.5"
    page_taps = from_b64(driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], tapCount: 101, beta: 8.5}).taps)", BANDPASS))
    assert np.max(np.abs(page_taps.astype(np.float64) - want["taps"])) <= 1e-6 * np.max(np.abs(want["taps"]))
    set_controls(page, {"taps": 100})
    assert el(page, "message").text.startswith("Wrong number of taps specified.")

    driver.find_element(By.CSS_SELECTOR, 'input[name="rule"][value="atten"]').click()
    set_controls(page, {"atten": 60})
    numtaps, beta = scipy.signal.kaiserord(60, BANDPASS["df"] / (0.5 * BANDPASS["fs"]))
    assert el(page, "fig-taps").text == str(numtaps | 1)
    assert float(el(page, "fig-beta").text) == pytest.approx(beta, abs=1e-4)
    assert not el(page, "window").is_enabled(), "Kaiser's estimates are for the Kaiser window"
    # About the stopband asked for: a bandpass is two lowpass kernels
    # subtracted, whose stopband ripples may add (up to 6 dB).
    stop = float(re.match(r"(-?[\d.]+) dB", el(page, "fig-stopband").text).group(1))
    assert -60 - 3 <= stop <= -60 + 6

    driver.find_element(By.CSS_SELECTOR, 'input[name="rule"][value="host"]').click()
    WebDriverWait(driver, 10).until(lambda d: el(page, "fig-taps").text == str(native.design(BANDPASS)["taps"].size))
