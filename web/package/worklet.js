// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The exact kernel on live audio: an AudioWorkletProcessor that runs one
// engine filter over its input, 128 frames a quantum. The page hands it the
// compiled module (a worklet cannot fetch); createFilterNode in quenzel.js
// sets it up. The output trails the input by the filter's latency.
import { loadModule } from './quenzel.js';

class QuenzelFilterProcessor extends AudioWorkletProcessor {
  constructor({ processorOptions }) {
    super();
    const { module, build, parameters } = processorOptions;
    this.engine = loadModule(module, build);
    this.filter = new this.engine.Filter(parameters, { blockFrames: 128 });
    this.channels = this.filter.channels;
    // Interleaved buffers, made once: process() allocates nothing.
    this.interleaved = new Float32Array(128 * this.channels);
    this.port.onmessage = ({ data }) => {
      if (data === 'reset') this.filter.reset();
    };
  }

  process(inputs, outputs) {
    const input = inputs[0];
    const output = outputs[0];
    const c = this.channels;
    const frames = output[0].length;
    if (frames * c > this.interleaved.length) this.interleaved = new Float32Array(frames * c);
    const buffer = frames * c === this.interleaved.length ? this.interleaved : this.interleaved.subarray(0, frames * c);
    // A missing input (nothing connected yet) is silence, which still moves the stream on.
    for (let ch = 0; ch < c; ++ch) {
      const plane = input[ch];
      for (let i = 0; i < frames; ++i) buffer[i * c + ch] = plane ? plane[i] : 0;
    }
    this.filter.process(buffer, buffer);
    for (let ch = 0; ch < c; ++ch) {
      const plane = output[ch];
      for (let i = 0; i < frames; ++i) plane[i] = buffer[i * c + ch];
    }
    return true;
  }
}

registerProcessor('quenzel-filter', QuenzelFilterProcessor);
