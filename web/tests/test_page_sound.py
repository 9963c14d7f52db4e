# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Sound files through the page, in a real Chromium, against the
command-line host: WAV, AIFF and FLAC of 16 and 24 bits and float, made by
sox, come out bit for bit as `quenzel filter` writes them (latency kept or
removed); an MP3 made by ffmpeg is decoded at its own rate; and the sound
panel follows what is going on (a design change, a second file, Cancel)."""
import base64
import os
import pathlib
import shutil
import subprocess
import tempfile

import numpy as np
import pytest
import soundfile
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import from_b64, open_page
from test_page_ui import el, set_controls, wait_for_download

# A half-band lowpass: the one design whose taps the page (emscripten's sinf
# and cosf) and the native library (glibc's) round alike, so that files can
# be compared with the CLI bit for bit. Checked below before relying on it.
HALF_BAND = {"type": 0, "window": 4, "fc1": 11025.0, "df": 1000.0, "gain": 1.0}
CLI_DESIGN = ["--type", "lowpass", "--window", "kaiser", "--fc1", "11025", "--df", "1000"]


@pytest.fixture(scope="module")
def page(browser, base_url):
    open_page(browser, base_url)
    return browser


@pytest.fixture(scope="module")
def folder():
    path = pathlib.Path(tempfile.mkdtemp(prefix="quenzel-sound-"))
    yield path
    shutil.rmtree(path)


def sox(folder, name, *args):
    path = folder / name
    subprocess.run(["sox", "-R", "-n", *args[:-1], str(path), "synth", args[-1], "whitenoise", "sine", "3000",
                    "gain", "-8"], check=True)
    return path


DROP = """
    window.__drop = (b64, name) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], name));
      const zone = document.getElementById('drop');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
      }
    };
    // Resolves as soon as the panel reaches `state`, however briefly.
    window.__reach = (state) => new Promise((resolve) => {
      if (document.body.dataset.sound === state) return resolve();
      new MutationObserver((records, observer) => {
        if (document.body.dataset.sound !== state) return;
        observer.disconnect();
        resolve();
      }).observe(document.body, {attributes: true, attributeFilter: ['data-sound']});
    });"""


def b64(path):
    return base64.b64encode(path.read_bytes()).decode()


def drop(page, path):
    page.driver.execute_script(DROP)
    page.driver.execute_script("__drop(...arguments)", b64(path), path.name)


def sound_state(page):
    return page.driver.execute_script("return document.body.dataset.sound")


def wait_until_done(page, timeout=60):
    WebDriverWait(page.driver, timeout).until(lambda d: sound_state(page) in ("filtered", "failed"))
    assert sound_state(page) == "filtered", el(page, "sound-status").text


def download_filtered(page, path, remove_latency):
    box = el(page, "remove-latency")
    if box.is_selected() != remove_latency:
        box.click()
    Select(el(page, "wav-format")).select_by_value("float32")
    name = path.stem + "-quenzel.wav"
    target = pathlib.Path(page.downloads) / name
    if target.exists():
        target.unlink()
    el(page, "download-wav").click()
    y, rate = soundfile.read(wait_for_download(page.downloads, name), dtype="float32", always_2d=True)
    return y, rate


def cli_filter(folder, path, host_latency):
    cli = os.environ.get("QUENZEL_CLI")
    if not cli:
        pytest.fail("QUENZEL_CLI names no quenzel program (CTest sets it)")
    out = folder / "cli.wav"
    subprocess.run([cli, "filter", "-q", str(path), str(out), "--format", "float", "--force", *CLI_DESIGN,
                    *(["--host-latency"] if host_latency else [])], check=True)
    y, rate = soundfile.read(out, dtype="float32", always_2d=True)
    return y, rate


FILES = [
    ("pcm16.wav", ["-r", "44100", "-c", "2", "-b", "16", "1.0"]),
    ("pcm24.wav", ["-r", "44100", "-c", "2", "-b", "24", "1.0"]),
    ("float.wav", ["-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32", "1.0"]),
    ("pcm16.aiff", ["-r", "44100", "-c", "2", "-b", "16", "0.6"]),
    ("pcm24.flac", ["-r", "44100", "-c", "2", "-b", "24", "1.0"]),
    ("pcm16.flac", ["-r", "44100", "-c", "3", "-b", "16", "0.6"]),
]


def test_files_come_out_as_the_cli_writes_them(page, native, folder):
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 11025.0, "df": 1000.0, "gain": 1.0})
    page_taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], fs: 44100}).taps)", HALF_BAND))
    native_taps = native.design({**HALF_BAND, "fs": 44100.0, "fc2": 0.0, "channels": 1})["taps"]
    assert np.array_equal(page_taps.view(np.uint32), native_taps.view(np.uint32)), "the premise of this test"
    for name, args in FILES:
        path = sox(folder, name, *args)
        drop(page, path)
        wait_until_done(page)
        x, rate = soundfile.read(path, dtype="float32", always_2d=True)
        for remove_latency in (False, True):
            y, out_rate = download_filtered(page, path, remove_latency)
            want, _ = cli_filter(folder, path, host_latency=not remove_latency)
            assert out_rate == rate == 44100 and y.shape == x.shape == want.shape, name
            same = np.array_equal(y.view(np.uint32), want.view(np.uint32))
            assert same, f"{name}, latency {'removed' if remove_latency else 'kept'}: " \
                         f"{np.count_nonzero(y.view(np.uint32) != want.view(np.uint32))} samples differ"


def test_an_mp3_is_decoded_at_its_own_rate(page, folder):
    path = folder / "tone.mp3"
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=3:r=44100",
                    "-c:a", "libmp3lame", "-b:a", "128k", str(path)], check=True)
    drop(page, path)
    wait_until_done(page)
    assert "1 channel, 44100 Hz" in el(page, "sound-info").text
    frames = page.driver.execute_script("return Number(document.getElementById('sound-info').textContent.match(/([\\d.]+) s/)[1])")
    assert frames == pytest.approx(3.0, abs=0.06), "no resampling to 48 kHz: 3 s stay 3 s"
    assert el(page, "fs").get_attribute("value") == "44100"


def test_the_sound_panel_follows_the_design_and_new_files(page, folder):
    long_file = sox(folder, "long.wav", "-r", "44100", "-c", "2", "-b", "16", "6.0")
    short_file = sox(folder, "short.wav", "-r", "22050", "-c", "1", "-b", "16", "0.5")
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 40.0})  # 11025 taps
    # What Play, Download and Filter again allow at each state the panel passes through.
    page.driver.execute_script("""
        window.__states = [];
        new MutationObserver(() => window.__states.push({state: document.body.dataset.sound,
          play: !document.getElementById('play').disabled, download: !document.getElementById('download-wav').disabled,
          cancel: !document.getElementById('cancel').disabled}))
          .observe(document.body, {attributes: true, attributeFilter: ['data-sound']});""")

    # A design change while filtering: once done, Filter again is offered.
    page.driver.execute_script("""
        new MutationObserver((records, observer) => {
          if (document.body.dataset.sound !== 'filtering') return;
          observer.disconnect();
          const fc1 = document.getElementById('fc1');
          fc1.value = '2500';
          fc1.dispatchEvent(new Event('input', {bubbles: true}));
        }).observe(document.body, {attributes: true, attributeFilter: ['data-sound']});""")
    drop(page, long_file)
    wait_until_done(page)
    assert el(page, "refilter").is_enabled(), "the result is of another design than the plots'"
    assert "changed" in el(page, "sound-status").text

    # A second file supersedes the first at once.
    page.driver.execute_script("""
        const [data, name] = arguments;
        const reached = __reach('filtering');
        document.getElementById('refilter').click();
        return reached.then(() => __drop(data, name));""", b64(short_file), short_file.name)
    wait_until_done(page)
    assert "short.wav: 1 channel, 22050 Hz" in el(page, "sound-info").text
    assert not el(page, "refilter").is_enabled()

    # Cancel ends a run; nothing is left to play.
    page.driver.execute_script("""
        const [data, name] = arguments;
        const reached = __reach('filtering');
        __drop(data, name);
        return reached.then(() => document.getElementById('cancel').click());""", b64(long_file), long_file.name)
    assert sound_state(page) == "failed" and el(page, "sound-status").text == "Cancelled."
    assert not el(page, "play").is_enabled() and not el(page, "download-wav").is_enabled()
    assert el(page, "refilter").is_enabled()

    states = page.driver.execute_script("return window.__states")
    for s in states:
        assert (s["play"], s["download"]) == ((True, True) if s["state"] == "filtered" else (False, False)), s
        assert s["cancel"] == (s["state"] in ("decoding", "filtering")), s
    assert page.page_errors() == []
