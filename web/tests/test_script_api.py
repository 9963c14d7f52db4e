# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""window.quenzel in a real Chromium against the native engine: the same
verdicts, messages and tap counts, taps within 1e-6 of the largest (the
browser's libm may round sin and cos differently in the last bit), and
streams bit-identical given the same taps, on the SIMD and the scalar build."""
import itertools

import numpy as np
import pytest
import scipy.signal

from conftest import from_b64, open_page, to_b64

BUILDS = [("simd", "wasm_simd"), ("scalar", "reference")]

TYPES = range(4)
WINDOWS = range(5)
RATES = [8000.0, 44100.0, 96000.0]


def host_sets():
    """Every type and window at several rates and channel counts."""
    sets = []
    for (fs, type_, window), channels in zip(itertools.product(RATES, TYPES, WINDOWS), itertools.cycle([1, 2, 6])):
        sets.append({"type": type_, "window": window, "fs": fs, "fc1": fs * 0.1, "fc2": fs * 0.27,
                     "gain": [1.0, 0.5, 2.0][type_ % 3], "df": fs / 40, "channels": channels})
    base = {"type": 0, "window": 3, "fs": 44100.0, "fc1": 3000.0, "fc2": 0.0, "gain": 1.0, "df": 2000.0,
            "channels": 1}
    edges = [
        {},                                                      # the host's default, 45 taps
        {"fc1": 22050.0},                                        # Fc1 at Nyquist: accepted
        {"type": 3, "fc1": 5000.0, "fc2": 5000.0},               # bandstop with Fc1 = Fc2: accepted
        {"window": 4, "df": 20.0},                               # 22051 taps
        {"window": 4, "df": 20.0, "channels": 3},                # 22051 × 3 > 65536
        {"fc1": 30000.0},                                        # each check, in the library's order
        {"type": 2, "fc1": 5000.0, "fc2": 4000.0},
        {"type": 2, "fc1": 5000.0, "fc2": 5000.0},
        {"df": 19.0},
        {"type": 4},                                             # Fc2 is judged first: it fails there
        {"type": 4, "fc2": 6000.0},
        {"type": -1},
        {"fc1": float("nan")},                                   # NaN fails every check it meets
        {"fs": float("inf")},                                    # the only Fs that reaches its own check
        {"gain": 0.0},
        {"gain": float("inf")},
        {"window": 5},
        {"channels": 0},
    ]
    return sets + [{**base, **edge} for edge in edges]


def explicit_sets():
    base = {"type": 2, "window": 4, "fs": 48000.0, "fc1": 300.0, "fc2": 3400.0, "gain": 1.0, "df": 200.0,
            "channels": 2}
    return [{**base, **e} for e in [
        {"tapCount": 1, "beta": 6.76}, {"tapCount": 3, "beta": 0.0}, {"tapCount": 101, "beta": 12.0},
        {"tapCount": 1001, "window": 0}, {"tapCount": 953, "beta": 5.65, "type": 0},
        {"tapCount": 100, "beta": 6.76},                         # even: rejected
        {"tapCount": 101, "beta": -1.0},                         # negative β on a Kaiser window
        {"tapCount": 101, "beta": float("nan")},
        {"tapCount": 101, "beta": 81.0},                         # beyond the largest β
        {"tapCount": 101, "beta": 1e30},
        {"tapCount": 101, "beta": float("inf")},
        {"tapCount": 8388609, "beta": 6.76, "channels": 3},      # beyond the engine's history
    ]]


def json_safe(p):
    """WebDriver carries JSON, which has no NaN or infinity: those go as
    strings that the page turns back into numbers."""
    return {k: (str(v) if isinstance(v, float) and not np.isfinite(v) else v) for k, v in p.items()}


def page_designs(browser, sets):
    return browser.driver.execute_script("""
        const number = (v) => (v === 'nan' ? NaN : v === 'inf' ? Infinity : v === '-inf' ? -Infinity : v);
        return arguments[0].map((given) => {
          const p = Object.fromEntries(Object.entries(given).map(([k, v]) => [k, number(v)]));
          const r = quenzel.design(p);
          return {ok: r.ok, status: r.status, statusName: r.statusName, field: r.field, message: r.message, latency: r.latency,
                  taps: __toB64(r.taps)}; });""",
        [json_safe(p) for p in sets])


@pytest.fixture(params=BUILDS, ids=[b for b, _ in BUILDS])
def build(request, browser, base_url):
    """The page on one build; loaded again only when another test left a
    different one."""
    name, kernel = request.param
    loaded = browser.driver.execute_script("return window.quenzel && window.__toB64 ? quenzel.build : null")
    if loaded != name:
        open_page(browser, base_url, name)
    assert browser.driver.execute_script("return [quenzel.build, quenzel.kernel]") == [name, kernel]
    return name


def test_designs_agree_with_the_native_engine(browser, build, native):
    sets = host_sets() + explicit_sets()
    results = page_designs(browser, sets)
    rejected = set()
    for p, page in zip(sets, results):
        want = native.design(p)
        assert (page["ok"], page["status"], page["message"]) == (want["ok"], want["status"], want["message"]), p
        taps = from_b64(page["taps"])
        assert taps.size == want["taps"].size, p
        if not want["ok"]:
            rejected.add(want["status"])
            continue
        assert page["latency"] == want["latency"] == (taps.size - 1) // 2, p
        scale = float(np.max(np.abs(want["taps"])))
        assert np.max(np.abs(taps.astype(np.float64) - want["taps"])) <= 1e-6 * scale, p
    # The table reaches every check of both rules, statuses 1 … 12, but for
    # 10: no set here vanishes at its reference frequency.
    assert rejected == set(range(1, 13)) - {10}, sorted(rejected)


def test_both_builds_design_the_same_bits(browser, base_url):
    sets = host_sets()
    taps = {}
    for name, _ in BUILDS:
        open_page(browser, base_url, name)
        taps[name] = [r["taps"] for r in page_designs(browser, sets)]
    assert taps["simd"] == taps["scalar"]


def test_attenuation_picks_kaisers_estimates(browser, base_url, native):
    open_page(browser, base_url)
    for atten, df, fs in [(60.0, 200.0, 48000.0), (40.0, 1000.0, 44100.0), (21.0, 500.0, 8000.0),
                          (95.0, 50.0, 96000.0), (8.0, 2000.0, 44100.0)]:
        order = browser.driver.execute_script("return quenzel.kaiserord(...arguments)", atten, df, fs)
        numtaps, beta = scipy.signal.kaiserord(atten, df / (0.5 * fs))
        assert order["tapCount"] == numtaps | 1  # the designers need an odd count
        assert order["beta"] == pytest.approx(beta, rel=1e-12)
        p = {"type": 0, "window": 4, "fs": fs, "fc1": fs / 8, "fc2": 0.0, "gain": 1.0, "df": df, "channels": 1}
        page = page_designs(browser, [{**p, "atten": atten}])[0]
        want = native.design({**p, "tapCount": order["tapCount"], "beta": order["beta"]})
        assert page["ok"] and from_b64(page["taps"]).size == want["taps"].size
    # Below 8 dB, and an attenuation whose β would pass 80.
    for atten, status in ((7.0, "BAD_ATTENUATION"), (1000.0, "BAD_BETA")):
        refused = page_designs(browser, [{"atten": atten}])[0]
        assert not refused["ok"] and refused["statusName"] == status and refused["field"] == "atten"


# What the script API used to take silently, each refused with the library's
# status, naming its field, or taken as documented.
def test_the_script_api_takes_names_and_refuses_bad_input(browser, base_url, native):
    open_page(browser, base_url)
    run = lambda p: browser.driver.execute_script(
        "const r = quenzel.design(arguments[0]); return {ok: r.ok, status: r.statusName, field: r.field, taps: __toB64(r.taps)}", p)
    assert run({"type": "highpass"})["taps"] == run({"type": 1})["taps"] != run({})["taps"]
    assert run({"window": "kaiser"})["taps"] == run({"window": 4})["taps"] != run({"window": 0})["taps"]
    assert run({"window": 4, "beta": 8})["taps"] != run({"window": 4})["taps"], "β shapes the host rule's Kaiser window"
    for p, status, field in [({"type": "notch"}, "BAD_TYPE", "type"), ({"channels": 2 ** 32 + 1}, "BAD_CHANNELS", "channels"),
                             ({"window": 0, "beta": 8}, "BAD_WINDOW", "beta"), ({"window": 4, "tapCount": 101, "beta": 95}, "BAD_BETA", "beta"),
                             ({"frequency": 3}, "BAD_ARGUMENT", "frequency")]:
        assert run(p) == {"ok": False, "status": status, "field": field, "taps": ""}, p
    # filter() without channels takes the set's, as documented.
    y = browser.driver.execute_async_script("""
        const done = arguments[0];
        quenzel.filter({channels: 2}, new Float32Array([1, 0, 0, 1, 0, 0])).then((y) => done(Array.from(y)), (e) => done(String(e)));""")
    assert isinstance(y, list) and len(y) == 6


STREAMS = [
    # (set, channels, frames): channel counts with and without a skewed
    # kernel shape, streams across the worker's 16384-frame pieces, and
    # streams shorter than one vector.
    ({}, 1, 100_000),
    ({"type": 2, "window": 4, "fs": 48000.0, "fc1": 300.0, "fc2": 3400.0, "df": 400.0}, 2, 40_000),
    ({"type": 1, "window": 1, "fc1": 5000.0, "df": 900.0}, 3, 20_000),
    ({"type": 3, "window": 2, "fc1": 2000.0, "fc2": 4000.0, "df": 700.0}, 6, 9_000),
    ({"window": 0, "df": 300.0}, 5, 7_000),
    ({"window": 4, "df": 1500.0}, 8, 5_000),
    ({"tapCount": 1}, 1, 3),
    ({"tapCount": 3}, 2, 1),
    ({"tapCount": 9}, 4, 2),
]


def stream_input(frames, channels, seed):
    """Noise with a run of subnormal samples and one of large ones: every
    rounding must match, gradual underflow included."""
    rng = np.random.default_rng(seed)
    x = rng.uniform(-1.0, 1.0, frames * channels).astype(np.float32)
    n = x.size
    x[n // 3: n // 3 + n // 10] *= np.float32(1e-39)
    x[n // 2: n // 2 + n // 20] *= np.float32(3e4)
    return x


@pytest.mark.parametrize("case", range(len(STREAMS)))
def test_streams_are_bit_identical_to_the_native_engine(browser, build, native, case):
    overrides, channels, frames = STREAMS[case]
    p = {"type": 0, "window": 3, "fs": 44100.0, "fc1": 3000.0, "fc2": 0.0, "gain": 1.0, "df": 2000.0,
         "channels": channels, **overrides}
    x = stream_input(frames, channels, case)
    page = browser.driver.execute_async_script("""
        const [p, samples, channels, done] = arguments;
        const x = __fromB64(samples);
        const taps = quenzel.design(p).taps;
        quenzel.filter(p, x, channels).then(
          (y) => done({taps: __toB64(taps), y: __toB64(y), intact: __toB64(x) === samples}),
          (e) => done({error: String(e)}));""", p, to_b64(x), channels)
    assert "error" not in page, page.get("error")
    assert page["intact"], "filter() must leave the caller's samples alone"
    taps = from_b64(page["taps"])
    y = from_b64(page["y"])
    want = native.filter_with_taps(taps, x, channels)
    assert y.size == x.size
    different = np.flatnonzero(y.view(np.uint32) != want.view(np.uint32))
    assert different.size == 0, f"{different.size} samples differ, first at {different[:5]}"


def native_message(status):
    from native_engine import NativeEngine
    return NativeEngine().lib.quenzel_status_message(status).decode()


def test_filter_refuses_what_the_engine_refuses(browser, build):
    results = browser.driver.execute_async_script("""
        const done = arguments[0];
        const attempts = [
          quenzel.filter({fc1: 30000}, new Float32Array(8), 1),
          quenzel.filter({}, new Float32Array(7), 2),
        ];
        Promise.allSettled(attempts).then((r) => done(r.map((o) => o.status + ': ' + (o.reason?.message ?? ''))));""")
    assert results[0] == "rejected: " + native_message(1)
    assert results[1].startswith("rejected: ") and "multiple of the channel count" in results[1]
