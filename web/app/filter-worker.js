// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Filters whole streams off the page's thread, with the same build the page
// designs with, and reports progress as it goes. The page ends a stale
// request by ending this worker.
import { load } from '../package/quenzel.js';

let engine = null;

// From this many taps the partitioned FFT method filters (below it, the
// exact direct form): in wasm it is no faster than the direct form at 1,000
// taps, about twice as fast at 2,000 and eight times at 16,000 (3 s of
// stereo under Node, SIMD build).
const PARTITIONED_FROM_TAPS = 2048;

// The whole stream, then `latency` frames of silence: the output's first
// `frames` frames are what a host hears (the latency kept), frames
// latency … latency + frames - 1 the stream lined up with its input, as
// `quenzel filter` writes it without --host-latency.
self.onmessage = async ({ data }) => {
  if (data.module) {
    engine = load({ module: data.module, build: data.build });  // the page's module, compiled once
    await engine;
    self.postMessage({ ready: true });  // every script loaded: it filters offline now
    return;
  }
  const { id, parameters, samples, channels, exact } = data;
  try {
    engine = await engine;
    let f = new engine.Filter({ ...parameters, channels });
    if (!exact && f.tapCount >= PARTITIONED_FROM_TAPS) {
      f.free();
      f = new engine.Filter({ ...parameters, channels }, { method: 'partitioned' });
    }
    try {
      const output = new Float32Array(samples.length + f.latency * channels);
      let last = 0;
      f.process(samples, output.subarray(0, samples.length), (fraction) => {
        // About a hundred updates are plenty for a progress bar.
        if (fraction - last >= 0.01 || fraction === 1) {
          last = fraction;
          self.postMessage({ id, progress: fraction });
        }
      });
      f.process(new Float32Array(f.latency * channels), output.subarray(samples.length));
      self.postMessage({ id, output, latency: f.latency, tapCount: f.tapCount, method: f.method }, [output.buffer]);
    } finally {
      f.free();
    }
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error), status: error?.statusName ?? null });
  }
};
