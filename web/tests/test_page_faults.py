# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The page where it used to fail, in a real Chromium: plots redrawn after a
view change made while a set was refused, a randomized run of edits without
one console error, a file dropped once the server is gone, Play of sounds
slower than Web Audio's lowest rate, Back to the first address, 16- and
24-bit downloads as `quenzel filter --dither none` writes them, files and
addresses it cannot use, the taps as .npy and saturated fixed point."""
import base64
import os
import pathlib
import random
import shutil
import subprocess
import tempfile
import time

import numpy as np
import pytest
import scipy.signal
import soundfile
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import from_b64, open_page
from serve import serve_in_background
from test_page_sound import CLI_DESIGN, HALF_BAND, drop, sound_state, wait_until_done
from test_page_ui import el, set_controls, settle, wait_for_download


@pytest.fixture(scope="module")
def page(browser, base_url):
    open_page(browser, base_url)
    return browser


@pytest.fixture(scope="module")
def folder():
    path = pathlib.Path(tempfile.mkdtemp(prefix="quenzel-faults-"))
    yield path
    shutil.rmtree(path)


def sox(folder, name, rate, channels, seconds, *extra):
    path = folder / name
    subprocess.run(["sox", "-R", "-n", "-r", str(rate), "-c", str(channels), *extra, str(path), "synth",
                    str(seconds), "whitenoise", "gain", "-8"], check=True)
    return path


def edit(page, id_, value):
    """A user's edit of one control: its value, then input and change."""
    page.driver.execute_script("""
        const [id, value] = arguments;
        const e = document.getElementById(id);
        if (e.type === 'checkbox' || e.type === 'radio') e.checked = value; else e.value = value;
        e.dispatchEvent(new Event('input', {bubbles: true}));
        e.dispatchEvent(new Event('change', {bubbles: true}));""", id_, value)


def blank(page, plot):
    """True when the plot's canvas has no drawn pixel."""
    return page.driver.execute_script("""
        const c = document.querySelector(`#plot-${arguments[0]} canvas`);
        if (!c || c.width === 0) return true;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        for (let i = 3; i < d.length; i += 4) if (d[i] !== 0) return false;
        return true;""", plot)


def test_a_view_changed_while_refused_redraws_the_last_design(page):
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 500.0, "gain": 1.0})
    edit(page, "log-axis", False)
    settle(page)
    edit(page, "fc1", "30000")  # above Fs/2: refused
    settle(page)
    assert page.driver.execute_script("return document.body.dataset.verdict") == "rejected"
    edit(page, "log-axis", True)
    settle(page)
    start = time.monotonic()
    Select(el(page, "mag-zoom")).select_by_index(1)
    Select(el(page, "theme")).select_by_value("dark")
    settle(page)
    assert time.monotonic() - start < 5, "the page froze"
    assert page.page_errors() == []
    assert not blank(page, "magnitude") and not blank(page, "phase")
    edit(page, "fc1", "3000")
    settle(page)
    assert page.driver.execute_script("return document.body.dataset.verdict") == "accepted"
    assert not blank(page, "magnitude") and not blank(page, "phase")
    # Each plot in words too.
    taps = el(page, "fig-taps").text
    for plot, said in (("magnitude", f"{taps}-tap design from"), ("phase", "Phase from"),
                       ("impulse", f"the {taps} taps"), ("step", f"Step response over {taps} frames")):
        area = el(page, f"plot-{plot}")
        assert area.get_attribute("role") == "img" and said in area.get_attribute("aria-label"), plot
    Select(el(page, "theme")).select_by_value("auto")
    Select(el(page, "mag-zoom")).select_by_index(0)


def test_randomized_edits_raise_no_console_error(page):
    page.page_errors()  # what came before is another test's
    rng = random.Random(31)
    numbers = {
        "fs": lambda: rng.choice(["8000", "44100", "48000", "-1", "", "abc"]),
        "fc1": lambda: rng.choice([str(rng.uniform(-100, 30000)), "0", "", "1e9", "inf"]),
        "fc2": lambda: rng.choice([str(rng.uniform(0, 30000)), ""]),
        "df": lambda: rng.choice([str(rng.uniform(80, 4000)), "0", "-5"]),
        "gain": lambda: rng.choice(["1", "0.5", "2", "0", "-1", "nan"]),
        "channels": lambda: rng.choice(["1", "2", "0", "9999999999"]),
        "taps": lambda: str(rng.choice([1, 2, 31, 101, 1001, 2001, -3])),
        "beta": lambda: rng.choice(["0", "5", "14", "-1", "100"]),
        "atten": lambda: rng.choice(["20", "60", "120", "500", "0"]),
    }
    choices = {
        "type": ["0", "1", "2", "3"], "window": ["0", "1", "2", "3", "4"], "phase-mode": ["phase", "delay"],
        "overlay": ["none", "previous", "pinned"], "theme": ["auto", "light", "dark"],
    }
    zooms = page.driver.execute_script(
        "return Array.from(document.getElementById('mag-zoom').options, (o) => o.value)")
    for step in range(120):
        kind = rng.random()
        if kind < 0.55:
            id_ = rng.choice(list(numbers))
            edit(page, id_, numbers[id_]())
        elif kind < 0.8:
            id_ = rng.choice(list(choices))
            options = page.driver.execute_script(
                "return Array.from(document.getElementById(arguments[0]).options, (o) => o.value)", id_)
            value = rng.choice([v for v in choices[id_] if v in options] or options)
            edit(page, id_, value)
        elif kind < 0.9:
            edit(page, rng.choice(["log-axis", "min-phase"]), rng.random() < 0.5)
        elif kind < 0.95:
            edit(page, "mag-zoom", rng.choice(zooms))
        else:
            page.driver.execute_script(
                "document.querySelector(`input[name=rule][value=${arguments[0]}]`).click()",
                rng.choice(["host", "taps", "atten"]))
        if step % 4 == 3:
            settle(page)
        errors = page.page_errors()
        assert errors == [], f"step {step}: {errors}"
    settle(page)
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 500.0, "gain": 1.0,
                        "channels": 1})
    page.driver.execute_script("document.querySelector('input[name=rule][value=host]').click()")
    edit(page, "min-phase", False)
    edit(page, "theme", "auto")
    settle(page)
    assert page.driver.execute_script("return document.body.dataset.verdict") == "accepted"
    assert not blank(page, "magnitude") and not blank(page, "phase")
    assert page.page_errors() == []


def test_a_file_dropped_once_the_server_is_gone_is_filtered(page, site, base_url, folder):
    server, url = serve_in_background(site)
    try:
        open_page(page, url)
    finally:
        server.shutdown()
        server.server_close()
    try:
        short = sox(folder, "offline.wav", 44100, 2, 0.5, "-b", "16")
        drop(page, short)
        wait_until_done(page, timeout=20)
        # A run cancelled offline ends its worker; the next one cannot load:
        # the panel says so instead of waiting.
        long = sox(folder, "offline-long.wav", 44100, 2, 20, "-b", "16")
        set_controls(page, {"df": 20.0})
        page.driver.execute_script("""
            const [data, name] = arguments;
            const reached = __reach('filtering');
            __drop(data, name);
            return reached.then(() => document.getElementById('cancel').click());""",
                                   base64.b64encode(long.read_bytes()).decode(), long.name)
        assert sound_state(page) == "failed"
        el(page, "refilter").click()
        WebDriverWait(page.driver, 20).until(lambda d: sound_state(page) in ("filtered", "failed"))
        assert sound_state(page) == "failed"
        assert "could not start" in el(page, "sound-status").text
    finally:
        open_page(page, base_url)


@pytest.mark.parametrize("rate", [1000, 2000])
def test_a_sound_below_3_khz_plays(page, folder, rate):
    path = sox(folder, f"slow{rate}.wav", rate, 1, 1.0, "-b", "16")
    set_controls(page, {"type": 0, "fc1": 200.0, "df": 100.0, "gain": 1.0})
    page.page_errors()
    drop(page, path)
    wait_until_done(page)
    el(page, "play").click()
    WebDriverWait(page.driver, 5).until(lambda d: el(page, "play").text == "Stop" or "Could not" in
                                        el(page, "sound-status").text)
    assert el(page, "play").text == "Stop", el(page, "sound-status").text
    el(page, "play").click()
    assert page.page_errors() == []


@pytest.mark.parametrize("query", ["", "?type=highpass&fc1=2000&df=300"])
def test_back_to_the_first_address_restores_its_design(page, base_url, query):
    # A tab of its own: the first address is its history's first entry.
    before = page.driver.current_window_handle
    page.driver.switch_to.new_window("tab")
    try:
        open_page(page, base_url + query)
        go_back_to_the_first(page)
    finally:
        page.driver.close()
        page.driver.switch_to.window(before)


def go_back_to_the_first(page):
    first = {id_: el(page, id_).get_attribute("value") for id_ in ("type", "fc1", "df")}
    drawn = page.driver.execute_script("return document.body.dataset.drawn")
    for id_, value in (("fc1", "1234"), ("df", "777"), ("type", "2")):
        edit(page, id_, value)
        settle(page)
    page.driver.execute_script("history.go(-3)")
    WebDriverWait(page.driver, 10).until(lambda d: el(page, "fc1").get_attribute("value") == first["fc1"])
    settle(page)
    assert {id_: el(page, id_).get_attribute("value") for id_ in ("type", "fc1", "df")} == first
    assert page.driver.execute_script("return document.body.dataset.drawn") != drawn
    assert page.page_errors() == []


def test_integer_downloads_round_as_the_cli_does(page, folder):
    cli = os.environ.get("QUENZEL_CLI")
    if not cli:
        pytest.fail("QUENZEL_CLI names no quenzel program (CTest sets it)")
    # The rounding itself, ties included, against numpy's (ties to even).
    ties = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        import(new URL('app/sound-file.js', location.href)).then(({ pcmCode }) => {
          const values = [];
          for (const bits of [16, 24]) {
            const full = 2 ** (bits - 1);
            for (const code of [-3.5, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5, 100.25, -7.75, full - 0.5, full + 3, -full - 3]) {
              values.push([bits, code / full, pcmCode(Math.fround(code / full), bits)]);
            }
            values.push([bits, NaN, pcmCode(NaN, bits)]);
          }
          done(values);
        }, (e) => done(String(e)));""")
    assert isinstance(ties, list), ties
    for bits, value, code in ties:
        full = 2 ** (bits - 1)
        want = 0 if value is None or value != value else int(np.clip(np.rint(np.float32(value) * full), -full, full - 1))
        assert code == want, (bits, value, code)

    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 11025.0, "df": 1000.0, "gain": 1.0})
    path = sox(folder, "ties.wav", 44100, 2, 3.0, "-b", "16")
    drop(page, path)
    wait_until_done(page)
    for format_, subtype in (("pcm16", "PCM_16"), ("pcm24", "PCM_24")):
        for remove_latency in (False, True):
            box = el(page, "remove-latency")
            if box.is_selected() != remove_latency:
                box.click()
            Select(el(page, "wav-format")).select_by_value(format_)
            target = pathlib.Path(page.downloads) / "ties-quenzel.wav"
            if target.exists():
                target.unlink()
            el(page, "download-wav").click()
            got, rate = soundfile.read(wait_for_download(page.downloads, "ties-quenzel.wav"), dtype="int32")
            assert soundfile.info(str(target)).subtype == subtype
            out = folder / "cli.wav"
            subprocess.run([cli, "filter", "-q", str(path), str(out), "--format", format_, "--dither", "none",
                            "--force", *CLI_DESIGN, *([] if remove_latency else ["--host-latency"])], check=True)
            want, _ = soundfile.read(out, dtype="int32")
            assert rate == 44100 and got.shape == want.shape
            assert np.count_nonzero(got != want) == 0, f"{format_}, latency removed: {remove_latency}"


def test_files_and_addresses_it_cannot_use_are_named(page, base_url, folder):
    for name, data, said in (("empty.wav", b"", "empty (0 bytes)"),
                             ("notes.txt", b"shopping list: milk, eggs\n", 'not a sound file')):
        path = folder / name
        path.write_bytes(data)
        drop(page, path)
        WebDriverWait(page.driver, 20).until(lambda d: sound_state(page) in ("filtered", "failed"))
        assert sound_state(page) == "failed"
        assert said in el(page, "sound-status").text and name in el(page, "sound-status").text
    open_page(page, base_url + "?type=bogus&fc1=2000")
    note = el(page, "address-note")
    assert note.is_displayed() and "type=bogus" in note.text
    assert el(page, "fc1").get_attribute("value") == "2000"
    open_page(page, base_url)
    assert not el(page, "address-note").is_displayed()


def test_a_refused_design_keeps_the_last_result(page, folder):
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 500.0, "gain": 1.0})
    drop(page, sox(folder, "kept.wav", 44100, 1, 0.5, "-b", "16"))
    wait_until_done(page)
    edit(page, "fc1", "30000")
    settle(page)
    assert not el(page, "refilter").is_enabled()
    assert el(page, "play").is_enabled() and el(page, "download-wav").is_enabled()
    assert "refused" in el(page, "sound-status").text
    edit(page, "fc1", "2000")
    settle(page)
    assert el(page, "refilter").is_enabled()


def test_taps_as_npy_and_saturated_fixed_point(page):
    p = {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 500.0, "gain": 1.0}
    set_controls(page, p)
    taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], channels: 1}).taps)", p))
    for old in pathlib.Path(page.downloads).iterdir():
        old.unlink()
    Select(el(page, "tap-format")).select_by_value("npy")
    el(page, "download-taps").click()
    loaded = np.load(wait_for_download(page.downloads, "quenzel-taps.npy"))
    assert loaded.dtype == np.float32 and np.array_equal(loaded.view(np.uint32), taps.view(np.uint32))
    el(page, "copy-taps").click()
    assert "binary" in el(page, "copy-status").text

    # A gain of 40 puts the centre taps above 1: Q15 saturates them, and says so.
    set_controls(page, {"gain": 40.0})
    taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], gain: 40, channels: 1}).taps)", p))
    wide = taps.astype(np.float64)
    q = np.trunc(wide * 32768 + np.where(wide > 0, 0.5, -0.5))
    over = int(np.count_nonzero((q > 32767) | (q < -32768)))
    assert over > 0
    Select(el(page, "tap-format")).select_by_value("q15")
    el(page, "download-taps").click()
    wait_for_download(page.downloads, "quenzel-taps.q15.txt")
    assert f"{over} tap" in el(page, "copy-status").text and "saturated" in el(page, "copy-status").text
    set_controls(page, {"gain": 1.0})
    Select(el(page, "tap-format")).select_by_value("text")


def test_a_long_kernel_is_filtered_by_the_partitioned_method(page, native, folder):
    p = {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 20.0, "gain": 1.0}
    set_controls(page, p)
    path = sox(folder, "long-kernel.wav", 44100, 2, 2.0, "-e", "floating-point", "-b", "32")
    drop(page, path)
    wait_until_done(page)
    assert "partitioned FFT" in el(page, "sound-status").text
    box = el(page, "remove-latency")
    if box.is_selected():
        box.click()
    Select(el(page, "wav-format")).select_by_value("float32")
    target = pathlib.Path(page.downloads) / "long-kernel-quenzel.wav"
    if target.exists():
        target.unlink()
    el(page, "download-wav").click()
    y, _ = soundfile.read(wait_for_download(page.downloads, target.name), dtype="float32")
    x, _ = soundfile.read(path, dtype="float32")
    taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], channels: 2}).taps)", p))
    assert taps.size > 20000
    # Within 1e-6 of full scale of the convolution in float64, as the
    # engine's header says of the method; and not the direct form's bits.
    wide = np.stack([scipy.signal.oaconvolve(x[:, c].astype(np.float64), taps.astype(np.float64))[:len(x)]
                     for c in range(2)], axis=1)
    assert np.max(np.abs(y - wide)) <= 1e-6
    direct = native.filter_with_taps(taps, x.reshape(-1), 2).reshape(x.shape)
    assert not np.array_equal(y, direct)
