# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""Fixtures of the browser tests: the built page served on 127.0.0.1, a
headless Chromium per test module, and the native engine to compare with."""
import base64
import os
import pathlib
import sys

import numpy as np
import pytest

HERE = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent)]

from browser import Browser  # noqa: E402
from native_engine import NativeEngine  # noqa: E402
from serve import serve_in_background  # noqa: E402

REPO = HERE.parent.parent


@pytest.fixture(scope="session")
def site():
    path = pathlib.Path(os.environ.get("QUENZEL_WEB_SITE", REPO / "build" / "web" / "site"))
    if not (path / "index.html").exists():
        pytest.fail(f"no built page at {path}: run web/build.sh (./dev web builds it too)")
    return path


@pytest.fixture(scope="session")
def base_url(site):
    server, url = serve_in_background(site)
    yield url
    server.shutdown()


@pytest.fixture(scope="session")
def native():
    return NativeEngine()


@pytest.fixture(scope="module")
def browser():
    b = Browser()
    yield b
    b.close()


# Float32 arrays cross the WebDriver boundary as base64 of their bytes: JSON
# numbers would do too, but slowly, and -0 and the last bits must survive.
JS_HELPERS = """
window.__fromB64 = (s) => { const b = atob(s); const u = new Uint8Array(b.length);
  for (let i = 0; i < b.length; ++i) u[i] = b.charCodeAt(i); return new Float32Array(u.buffer); };
window.__toB64 = (f) => { const u = new Uint8Array(f.buffer, f.byteOffset, f.byteLength); let s = '';
  for (let i = 0; i < u.length; i += 8192) s += String.fromCharCode(...u.subarray(i, i + 8192)); return btoa(s); };
"""


def open_page(browser, base_url, build=None):
    browser.open(base_url + (f"?wasm={build}" if build else ""))
    browser.driver.execute_script(JS_HELPERS)


def to_b64(samples):
    return base64.b64encode(np.ascontiguousarray(samples, dtype="<f4").tobytes()).decode()


def from_b64(text):
    return np.frombuffer(base64.b64decode(text), dtype="<f4").copy()
