# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
"""The npm package's AudioWorkletProcessor in a real Chromium: an
OfflineAudioContext renders a noise buffer through createFilterNode, and
the result is bit for bit the package's own stream, which the Node tests hold
to the native engine."""
import numpy as np

from conftest import from_b64, open_page, to_b64

RENDER = """
const [b64, p, frames, rate, done] = arguments;
(async () => {
  const { load, createFilterNode } = await import('/package/quenzel.js');
  const x = __fromB64(b64);
  const channels = p.channels;
  const context = new OfflineAudioContext(channels, frames, rate);
  const buffer = context.createBuffer(channels, frames, rate);
  for (let c = 0; c < channels; ++c) {
    const plane = buffer.getChannelData(c);
    for (let i = 0; i < frames; ++i) plane[i] = x[i * channels + c];
  }
  const source = context.createBufferSource();
  source.buffer = buffer;
  const node = await createFilterNode(context, p);
  source.connect(node).connect(context.destination);
  source.start(0);
  const rendered = await context.startRendering();
  const y = new Float32Array(frames * channels);
  for (let c = 0; c < channels; ++c) {
    const plane = rendered.getChannelData(c);
    for (let i = 0; i < frames; ++i) y[i * channels + c] = plane[i];
  }
  const engine = await load();
  done({ rendered: __toB64(y), expected: __toB64(engine.filter(p, x)), latency: node.latency, kernel: engine.kernel });
})().catch((e) => done({ error: String(e && e.stack || e) }));
"""


def test_the_worklet_filters_live_audio_with_the_exact_kernel(browser, base_url):
    open_page(browser, base_url)
    rng = np.random.default_rng(7)
    frames, channels = 20000, 2  # not a whole number of 128-frame quanta
    x = (rng.standard_normal(frames * channels) * 0.3).astype(np.float32)
    p = {"type": "bandpass", "window": "kaiser", "fs": 48000, "fc1": 400, "fc2": 6000, "df": 500, "channels": channels}
    result = browser.driver.execute_async_script(RENDER, to_b64(x), p, frames, 48000)
    assert "error" not in result, result.get("error")
    assert result["kernel"] == "wasm_simd"
    rendered, expected = from_b64(result["rendered"]), from_b64(result["expected"])
    assert result["latency"] > 0 and np.any(rendered != 0)
    assert np.array_equal(rendered.view(np.uint32), expected.view(np.uint32))
    assert browser.page_errors() == []
