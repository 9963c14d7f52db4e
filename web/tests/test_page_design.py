# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The designer in a real Chromium: every view draws with a range of its
own, a refused set names the field it is about (and never hangs), the
address holds the design with back and forward, the overlay, gain in dB, the
magnitude zoom, the attenuation warning, the fixed-point exports, and the
tab order."""
import re
import time
import urllib.parse

import numpy as np
import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import from_b64, open_page
from test_page_ui import el, set_controls, settle, snapshot, wait_for_download

BANDPASS = {"type": 2, "window": 4, "fs": 44100.0, "fc1": 300.0, "fc2": 3400.0, "gain": 1.0, "df": 400.0}


@pytest.fixture(scope="module")
def page(browser, base_url):
    open_page(browser, base_url)
    return browser


@pytest.fixture(autouse=True)
def host_rule(page):
    """Each test starts on the host's rule, whatever the one before left."""
    rule(page, "host")


def y_range(page, plot):
    return [float(v) for v in el(page, f"plot-{plot}").get_attribute("data-y-range").split()]


def rule(page, value):
    page.driver.find_element(By.CSS_SELECTOR, f'input[name="rule"][value="{value}"]').click()
    settle(page)


@pytest.mark.parametrize("p", [BANDPASS, {"type": 0, "window": 3, "fs": 44100.0, "fc1": 3000.0, "df": 2000.0},
                               {"type": 1, "window": 0, "fs": 48000.0, "fc1": 1000.0, "df": 21.0}],
                         ids=["bandpass", "lowpass", "highpass-2287-taps"])
def test_every_view_draws_with_its_own_range(page, p):
    set_controls(page, p)
    taps = int(el(page, "fig-taps").text)
    for mode in ("delay", "phase"):
        before = snapshot(page, "phase")
        Select(el(page, "phase-mode")).select_by_value(mode)
        start = time.time()
        settle(page)
        assert time.time() - start < 5
        assert snapshot(page, "phase") != before, f"the {mode} view is drawn"
        low, high = y_range(page, "phase")
        if mode == "delay":
            # A constant delay of (N - 1)/2 inside a range that is not empty.
            assert low < (taps - 1) / 2 < high and high - low >= 2
        else:
            assert (low, high) == (-180, 180)
    for plot in ("magnitude", "impulse", "step"):
        low, high = y_range(page, plot)
        assert np.isfinite([low, high]).all() and high > low, plot
    assert page.page_errors() == []


def test_the_magnitude_zoom_shows_the_passband(page):
    set_controls(page, BANDPASS)
    for zoom, want in [("0.1", [-0.1, 0.1]), ("1", [-1, 1]), ("0", None)]:
        Select(el(page, "mag-zoom")).select_by_value(zoom)
        if want:
            assert y_range(page, "magnitude") == pytest.approx(want)
    low, high = y_range(page, "magnitude")
    assert high - low > 60, "automatic: the stopband too"
    set_controls(page, {"gain-db": -6})
    assert float(el(page, "gain").get_attribute("value")) == pytest.approx(10 ** (-6 / 20), rel=1e-6)
    Select(el(page, "mag-zoom")).select_by_value("0.1")
    assert y_range(page, "magnitude") == pytest.approx([-6.1, -5.9])
    Select(el(page, "mag-zoom")).select_by_value("0")
    set_controls(page, {"gain": 2})
    assert float(el(page, "gain-db").get_attribute("value")) == pytest.approx(6.0206, abs=1e-4)
    set_controls(page, {"gain": 1})


# (what the user does, the field marked, words of the message, words of the advice)
REFUSED = [
    ({"fs": ""}, "fs", "Fs", "Fs"),
    ({"fs": 1e30}, "df", "", "history samples"),
    ({"rule": "taps", "window": 4, "taps": 101, "beta": 95}, "beta", "beta", "β from 0 to 80"),
    ({"rule": "taps", "window": 4, "taps": 101, "beta": 1e6}, "beta", "beta", "β from 0 to 80"),
    ({"rule": "atten", "atten": 1000}, "atten", "attenuation", "734.6 dB"),
    ({"rule": "host", "fc1": 30000}, "fc1", "Fc1", "22050 Hz"),
]


def test_a_refused_set_names_its_field_quickly(page):
    set_controls(page, BANDPASS)
    for change, field, message, words in REFUSED:
        if "rule" in change:
            rule(page, change["rule"])
        start = time.time()
        set_controls(page, {k: v for k, v in change.items() if k != "rule"})
        assert time.time() - start < 5, f"{change} answered in time"
        assert page.driver.execute_script("return document.body.dataset.verdict") == "rejected", change
        assert el(page, field).get_attribute("aria-invalid") == "true", change
        marked = page.driver.find_elements(By.CSS_SELECTOR, '[aria-invalid="true"]')
        assert [m.get_attribute("id") for m in marked] == [field], change
        assert message in el(page, "message").text, (change, page.driver.execute_script("return [document.getElementById('verdict').hidden, document.getElementById('message').textContent, document.getElementById('fs').value, document.body.dataset.busy]"))
        advice = el(page, "advice").text
        assert words in advice and "about 1 taps" not in advice, (change, advice)
        set_controls(page, BANDPASS)
        if "rule" in change:
            rule(page, "host")


def test_an_attenuation_not_reached_is_said(page):
    set_controls(page, {**BANDPASS, "type": 0})
    rule(page, "atten")
    for atten in (40, 60):
        set_controls(page, {"atten": atten})
        reached = -float(re.match(r"(-?[\d.]+) dB", el(page, "fig-stopband").text).group(1))
        assert el(page, "atten-warning").is_displayed() == (reached < atten - 0.05), (atten, reached)
    set_controls(page, {"atten": 400})  # beyond what float taps can hold
    assert el(page, "atten-warning").is_displayed()
    assert "not the 400 dB asked for" in el(page, "atten-warning").text
    rule(page, "host")


def query(page):
    return dict(urllib.parse.parse_qsl(urllib.parse.urlparse(page.driver.current_url).query))


def test_the_address_holds_the_design_with_back_and_forward(page, base_url):
    set_controls(page, BANDPASS)
    first = query(page)
    assert first["type"] == "bandpass" and first["window"] == "kaiser" and first["fc2"] == "3400"
    set_controls(page, {"fc1": 500})
    assert query(page)["fc1"] == "500"
    taps_second = el(page, "fig-taps").text
    page.driver.back()
    WebDriverWait(page.driver, 10).until(lambda d: el(page, "fc1").get_attribute("value") == "300")
    settle(page)
    assert query(page) == first
    page.driver.forward()
    WebDriverWait(page.driver, 10).until(lambda d: el(page, "fc1").get_attribute("value") == "500")
    settle(page)
    assert el(page, "fig-taps").text == taps_second

    # A shared address opens the same design, file-work rule included.
    shared = base_url + "?type=highpass&window=hann&fs=48000&fc1=1200&df=600&gain=0.5&channels=2&rule=taps&taps=151"
    page.driver.get(shared)
    WebDriverWait(page.driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    page.driver.execute_script("return quenzel.idle()")
    assert el(page, "fig-taps").text == "151"
    assert Select(el(page, "type")).first_selected_option.text == "Highpass"
    assert el(page, "fs").get_attribute("value") == "48000"
    assert el(page, "channels").get_attribute("value") == "2"
    assert float(el(page, "gain-db").get_attribute("value")) == pytest.approx(-6.0206, abs=1e-4)
    open_page(page, base_url)


def test_the_overlay_draws_the_previous_or_pinned_design(page):
    set_controls(page, BANDPASS)
    el(page, "pin").click()
    settle(page)
    set_controls(page, {"fc2": 5000})
    series = page.driver.execute_script(
        "return [...document.querySelectorAll('#plot-magnitude .u-legend .u-series')].map((s) => s.textContent)")
    assert any("pinned" in s for s in series), series
    Select(el(page, "overlay")).select_by_value("previous")
    settle(page)
    Select(el(page, "overlay")).select_by_value("none")
    settle(page)
    series = page.driver.execute_script(
        "return [...document.querySelectorAll('#plot-magnitude .u-legend .u-series')].map((s) => s.textContent)")
    assert not any("pinned" in s or "previous" in s for s in series)


def test_fixed_point_and_cmsis_exports(page):
    set_controls(page, BANDPASS)
    taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], channels: 1}).taps)", BANDPASS)).astype(np.float64)
    for kind, name, bits in [("q15", "quenzel-taps.q15.txt", 16), ("q31", "quenzel-taps.q31.txt", 32)]:
        Select(el(page, "tap-format")).select_by_value(kind)
        el(page, "download-taps").click()
        values = np.array(wait_for_download(page.downloads, name).read_text().split(), dtype=np.int64)
        scale = 2.0 ** (bits - 1)
        want = np.clip(np.trunc(taps * scale + np.where(taps > 0, 0.5, -0.5)), -scale, scale - 1)
        assert np.array_equal(values, want.astype(np.int64)), kind
    Select(el(page, "tap-format")).select_by_value("cmsis-q15")
    el(page, "download-taps").click()
    text = wait_for_download(page.downloads, "quenzel-taps.c").read_text()
    count = int(re.search(r"#define NUM_TAPS (\d+)", text).group(1))
    body = re.search(r"const q15_t firCoeffsQ15\[NUM_TAPS\] = \{(.*?)\};", text, re.S).group(1)
    values = np.array(re.findall(r"-?\d+", body), dtype=np.int64)
    assert count == values.size == taps.size
    q15 = np.clip(np.trunc(taps * 32768 + np.where(taps > 0, 0.5, -0.5)), -32768, 32767)
    assert np.array_equal(values, q15[::-1].astype(np.int64)), "time-reversed, as arm_fir_init_q15 takes them"


def test_the_tab_order_follows_the_layout(page):
    # Sound is drawn above Taps, and comes first from the keyboard.
    tabbable = page.driver.execute_script("""
        return [...document.querySelectorAll('main select, main input, main button, main [tabindex="0"]')]
          .filter((e) => !e.disabled && !e.hidden && e.offsetParent !== null && e.tabIndex >= 0).map((e) => e.id);""")
    assert tabbable.index("drop") < tabbable.index("tap-format")
    top = lambda id_: page.driver.execute_script(f"return document.getElementById('{id_}').getBoundingClientRect().top")
    assert top("drop") < top("tap-format")


def test_minimum_phase_keeps_the_magnitude_and_drops_the_delay(page):
    set_controls(page, BANDPASS)
    linear = {id_: el(page, id_).text for id_ in ("fig-taps", "fig-3db", "fig-6db")}
    el(page, "min-phase").click()
    settle(page)
    assert el(page, "fig-latency").text == "none fixed (minimum phase)"
    assert query(page)["phase"] == "minimum"
    assert el(page, "fig-taps").text == linear["fig-taps"]
    for id_ in ("fig-3db", "fig-6db"):
        from test_page_ui import hz_values
        assert np.allclose(hz_values(el(page, id_).text), hz_values(linear[id_]), atol=1.0), id_
    taps = from_b64(page.driver.execute_script(
        "return __toB64(quenzel.design({...arguments[0], minimumPhase: true}).taps)", BANDPASS))
    assert int(np.argmax(np.abs(taps))) < taps.size // 10, "the energy comes first"
    el(page, "min-phase").click()
    settle(page)
    assert "phase" not in query(page)


def test_the_tap_table_holds_only_the_rows_in_view(page):
    set_controls(page, {"type": 0, "window": 4, "fs": 44100.0, "fc1": 3000.0, "df": 20.0})
    assert el(page, "fig-taps").text == "22051"
    rows = lambda: page.driver.execute_script(
        "return [...document.querySelectorAll('#tap-table tbody tr:not(.spacer)')].map((r) => r.cells[0].textContent)")
    shown = rows()
    assert shown[0] == "0" and len(shown) < 200
    page.driver.execute_script("const s = document.getElementById('tap-scroll'); s.scrollTop = s.scrollHeight")
    WebDriverWait(page.driver, 5).until(lambda d: rows()[-1] == "22050")
    assert len(rows()) < 200
    set_controls(page, BANDPASS)


def test_a_new_input_cancels_the_stale_work(page, base_url):
    # A million taps: each request keeps the design worker busy for a while.
    page.driver.get(base_url + "?type=lowpass&window=kaiser&fs=44100&fc1=3000&df=200&rule=taps&taps=1000001")
    WebDriverWait(page.driver, 30).until(lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    page.driver.execute_script("return quenzel.idle()")
    before = int(page.driver.execute_script("return document.body.dataset.drawn"))
    # Three inputs, each in a task of its own, while the first is still being answered.
    page.driver.execute_script("""
        return (async () => {
          const fc1 = document.getElementById('fc1');
          for (const v of ['3100', '3200', '3300']) {
            fc1.value = v;
            fc1.dispatchEvent(new Event('input', {bubbles: true}));
            await new Promise((r) => setTimeout(r, 5));
          }
          await quenzel.idle();
        })()""")
    assert int(page.driver.execute_script("return document.body.dataset.drawn")) == before + 1, \
        "only the newest input is drawn"
    low = float(re.match(r"([\d.]+)", el(page, "fig-6db").text).group(1))
    assert 3290 < low < 3310, "and it is the newest input's design"
    open_page(page, base_url)
