// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The Quenzel engine for JavaScript: the library's designers and exact
// convolution, compiled to one WebAssembly module with no JavaScript glue,
// behind plain calls. Loads in browsers, workers, audio worklets and Node.

// A module with one function returning a v128 constant: it validates only
// where the engine has WebAssembly SIMD.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,       // type: () -> v128
  0x03, 0x02, 0x01, 0x00,                         // one function of that type
  0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c,       // body: v128.const 0 …
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  0x0b,                                           // … end
]);

export function hasSimd() {
  return typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
}

const MODULE_FILES = { simd: 'quenzel.wasm', scalar: 'quenzel-scalar.wasm' };

// The module of one build ("simd", "scalar", or "auto": SIMD where the
// engine validates it), compiled. Node reads the file beside this one; a
// browser fetches it.
export async function compile(build = 'auto') {
  const chosen = build === 'auto' ? (hasSimd() ? 'simd' : 'scalar') : build;
  const file = MODULE_FILES[chosen];
  if (!file) throw new TypeError(`build must be "auto", "simd" or "scalar", not ${JSON.stringify(build)}`);
  const url = new URL(file, import.meta.url);
  let bytes;
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    bytes = await readFile(url);
  } else {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
    bytes = await response.arrayBuffer();
  }
  return { module: await WebAssembly.compile(bytes), build: chosen };
}

// The engine: load() compiles and instantiates; loadModule() instantiates a
// module compiled elsewhere (an audio worklet gets one from its page).
export async function load({ build = 'auto', module = null } = {}) {
  if (module) return new Quenzel(await WebAssembly.instantiate(module, imports()), build);
  const compiled = await compile(build);
  return new Quenzel(await WebAssembly.instantiate(compiled.module, imports()), compiled.build);
}

export function loadModule(module, build = 'simd') {
  return new Quenzel(new WebAssembly.Instance(module, imports()), build);
}

function imports() {
  // The module's only import: it grew its memory (views are retaken anyway).
  return { env: { emscripten_notify_memory_growth() {} } };
}

// The library's field names (quenzel_field_name) as this package's keys.
const FIELD_KEYS = { tap_count: 'tapCount', attenuation: 'atten', phase: 'minimumPhase' };
// The status of a value that is not even of the field's type.
const FIELD_STATUS = {
  fc1: 'BAD_FC1', fc2: 'BAD_FC2', df: 'BAD_DF', type: 'BAD_TYPE', fs: 'BAD_FS', gain: 'BAD_GAIN',
  window: 'BAD_WINDOW', channels: 'BAD_CHANNELS', tapCount: 'BAD_TAPS', beta: 'BAD_BETA', atten: 'BAD_ATTENUATION',
};
const PARAMETER_KEYS = ['type', 'window', 'fs', 'fc1', 'fc2', 'gain', 'df', 'channels', 'tapCount', 'beta', 'atten',
                        'minimumPhase'];
const fieldOfStatus = (name) => Object.keys(FIELD_STATUS).find((key) => FIELD_STATUS[key] === name) ?? null;
// The request's QUENZEL_GIVEN_* bits.
const GIVEN = { window: 1, tapCount: 2, beta: 4, atten: 8 };

// A refused set or call: `status` is the library's code, `statusName` its
// name without the QUENZEL_ prefix, `field` the parameter it is about.
export class QuenzelError extends Error {
  constructor(message, status, statusName, field) {
    super(message);
    this.name = 'QuenzelError';
    this.status = status;
    this.statusName = statusName;
    this.field = field;
  }
}

const FILTER_PARAMETERS_BYTES = 32;
// The partitioned method's shortest partition, in frames: its blocks.
const PARTITION_BLOCK = 64;
// Scratch: the record, then a status or count, a QuenzelDesign and a field.
const STATUS_OFFSET = FILTER_PARAMETERS_BYTES;
const DESIGN_OFFSET = STATUS_OFFSET + 16;
const DESIGN_BYTES = 24;
const FIELD_OFFSET = DESIGN_OFFSET + DESIGN_BYTES;
const SCRATCH_BYTES = FIELD_OFFSET + 8;

export class Quenzel {
  constructor(instance, build) {
    const x = instance.exports;
    this.x = x;
    this.build = build;
    x._initialize?.();
    this.memory = x.memory;
    this.bytes = new Uint8Array(0);
    this.version = this.string(x.quenzel_version());
    this.kernel = this.string(x.quenzel_web_kernel_name());
    const constant = (i) => x.quenzel_web_constant(i);
    this.constants = Object.freeze({
      KAISER_BETA: constant(0), MAX_KAISER_BETA: constant(1), MIN_DF: constant(2), HISTORY_CAPACITY: constant(3),
      MAX_FILTER_SAMPLES: constant(4), WINDOW_COUNT: constant(5), TYPE_COUNT: constant(6),
      MAX_MINIMUM_PHASE_TAPS: constant(7), MIN_ATTENUATION: constant(8), AUTO_FFT_TAPS: constant(9),
    });
    this.windows = Object.freeze(Array.from({ length: this.constants.WINDOW_COUNT }, (_, i) => this.string(x.quenzel_window_name(i))));
    this.types = Object.freeze(Array.from({ length: this.constants.TYPE_COUNT }, (_, i) => this.string(x.quenzel_type_name(i))));
    const status = {};
    for (let code = 0; ; ++code) {
      const name = x.quenzel_status_name(code);
      if (!name) break;
      status[this.string(name)] = code;
    }
    this.status = Object.freeze(status);
    this.statusNames = Object.freeze(Object.keys(status));
    // Scratch for calls that hand the library small structures.
    this.scratch = x.malloc(SCRATCH_BYTES);
    this.maxAttenuation = this.largestAttenuation();
    const engine = this;
    // Filters of this engine: `new quenzel.Filter(p)`, `quenzel.Filter.fromTaps(taps, channels)`.
    this.Filter = class extends Filter {
      constructor(p, options) { super(engine, p, options); }
      static fromTaps(taps, channels = 1, options = {}) { return new this({ taps, channels }, options); }
    };
  }

  // Views of the module's memory, taken afresh when it has grown.
  get heapU8() { return this.view(Uint8Array); }
  view(Type) {
    const buffer = this.memory.buffer;
    if (this.viewBuffer !== buffer) {
      this.viewBuffer = buffer;
      this.views = new Map();
    }
    let v = this.views.get(Type);
    if (!v) this.views.set(Type, (v = new Type(buffer)));
    return v;
  }

  string(pointer) {
    if (!pointer) return null;
    const u8 = this.heapU8;
    let end = pointer;
    while (u8[end]) ++end;
    let text = '';
    for (let i = pointer; i < end; ++i) text += String.fromCharCode(u8[i]);
    return decodeURIComponent(escape(text));  // UTF-8 to a JavaScript string
  }

  withCString(text, f) {
    const bytes = unescape(encodeURIComponent(String(text)));
    const pointer = this.x.malloc(bytes.length + 1);
    if (!pointer) throw this.error('NO_MEMORY');
    try {
      const u8 = this.heapU8;
      for (let i = 0; i < bytes.length; ++i) u8[pointer + i] = bytes.charCodeAt(i);
      u8[pointer + bytes.length] = 0;
      return f(pointer);
    } finally {
      this.x.free(pointer);
    }
  }

  statusMessage(status) {
    return this.string(this.x.quenzel_status_message(typeof status === 'string' ? this.status[status] : status));
  }

  error(statusName, field = fieldOfStatus(statusName), message = this.statusMessage(statusName)) {
    return new QuenzelError(message, this.status[statusName], statusName, field ?? null);
  }

  windowFromName(name) { return this.withCString(name, (p) => this.x.quenzel_window_from_name(p)); }
  typeFromName(name) { return this.withCString(name, (p) => this.x.quenzel_type_from_name(p)); }
  windowTapFactor(window) { return this.x.quenzel_window_tap_factor(window); }

  // The host library's defaults.
  defaults() {
    const at = this.scratch;
    this.x.quenzel_default_parameters(at);
    const i32 = this.view(Int32Array);
    const f32 = this.view(Float32Array);
    const base = at >> 2;
    return {
      channels: i32[base], type: i32[base + 1], window: i32[base + 2], fs: f32[base + 3], fc1: f32[base + 4],
      fc2: f32[base + 5], gain: f32[base + 6], df: f32[base + 7],
    };
  }

  // A parameter set as the library's design request: the record, the
  // options given, and the rule they name. Names are looked up by the
  // library; what is not even of a field's type is refused here with the
  // status of that field. Which design the options mean is the library's
  // to say (resolve).
  normalise(parameters) {
    if (parameters === null || typeof parameters !== 'object') {
      throw new QuenzelError('The parameters must be an object.', this.status.BAD_ARGUMENT, 'BAD_ARGUMENT', null);
    }
    for (const key of Object.keys(parameters)) {
      if (!PARAMETER_KEYS.includes(key) && parameters[key] !== undefined) {
        throw new QuenzelError(`Unknown parameter "${key}"; the parameters are ${PARAMETER_KEYS.join(', ')}.`,
          this.status.BAD_ARGUMENT, 'BAD_ARGUMENT', key);
      }
    }
    const given = (key) => parameters[key] !== undefined && parameters[key] !== null;
    if (given('minimumPhase') && typeof parameters.minimumPhase !== 'boolean') {
      throw new QuenzelError('minimumPhase is true or false.', this.status.BAD_ARGUMENT, 'BAD_ARGUMENT', 'minimumPhase');
    }
    const p = this.defaults();
    for (const [key, lookup] of [['type', (n) => this.typeFromName(n)], ['window', (n) => this.windowFromName(n)]]) {
      if (!given(key)) continue;
      // A name the library does not know, or what is no whole number, is
      // refused here; any int32 code goes to the library, which judges it
      // in its own order of checks.
      const v = parameters[key];
      const code = typeof v === 'string' ? lookup(v) : v;
      if (!(Number.isInteger(code) && code >= (typeof v === 'string' ? 0 : -0x80000000) && code <= 0x7fffffff)) {
        throw this.error(FIELD_STATUS[key]);
      }
      p[key] = code;
    }
    for (const key of ['fs', 'fc1', 'fc2', 'gain', 'df']) {
      if (!given(key)) continue;
      if (typeof parameters[key] !== 'number') throw this.error(FIELD_STATUS[key]);
      p[key] = parameters[key];
    }
    if (given('channels')) {
      const c = parameters.channels;
      if (!(Number.isInteger(c) && c >= -0x80000000 && c <= 0x7fffffff)) throw this.error('BAD_CHANNELS');
      p.channels = c;
    }
    const request = { p, given: 0, tapCount: 0, beta: 0, atten: 0, minimumPhase: parameters.minimumPhase === true };
    for (const key of Object.keys(GIVEN)) if (given(key)) request.given |= GIVEN[key];
    if (given('tapCount')) {
      const n = parameters.tapCount;
      if (!(Number.isInteger(n) && Math.abs(n) <= 0x7fffffff)) throw this.error('BAD_TAPS', 'tapCount');
      request.tapCount = n;
    }
    for (const key of ['beta', 'atten']) {
      if (!given(key)) continue;
      if (typeof parameters[key] !== 'number') throw this.error(FIELD_STATUS[key], key);
      request[key] = parameters[key];
    }
    request.rule = given('atten') ? 'atten' : given('tapCount') ? 'taps' : given('beta') ? 'beta' : 'host';
    return request;
  }

  // The library's answer to a request: {status, field, design} with the
  // design {window, tapCount, beta, latency, hostRule, minimumPhase}; with
  // `out` (a pointer and capacity), the taps designed there.
  resolve(request, out = 0, capacity = 0) {
    const at = this.writeParameters(request.p);
    const designAt = this.scratch + DESIGN_OFFSET;
    const fieldAt = this.scratch + FIELD_OFFSET;
    const status = this.x.quenzel_web_design(at, request.given, request.tapCount, request.beta, request.atten,
      request.minimumPhase ? 1 : 0, out, capacity, designAt, fieldAt);
    const i32 = this.view(Int32Array);
    const d = designAt >> 2;
    const field = this.string(this.x.quenzel_field_name(i32[fieldAt >> 2]));
    return {
      status,
      field: field ? (FIELD_KEYS[field] ?? field) : null,
      design: {
        window: i32[d], tapCount: i32[d + 1], beta: this.view(Float32Array)[d + 2], latency: i32[d + 3],
        hostRule: i32[d + 4] !== 0, minimumPhase: i32[d + 5] === 1,
      },
    };
  }

  // The taps a request means, and its design; a QuenzelError for a refusal.
  designed(request) {
    const resolved = this.resolve(request);
    if (resolved.status !== 0) throw this.fromResolution(resolved);
    const n = resolved.design.tapCount;
    const x = this.x;
    const at = x.malloc(n * 4);
    if (!at) throw this.error('NO_MEMORY', null);
    try {
      const made = this.resolve(request, at, n);
      if (made.status !== 0) throw this.fromResolution(made);
      return { taps: this.view(Float32Array).slice(at >> 2, (at >> 2) + n), design: made.design };
    } finally {
      x.free(at);
    }
  }

  writeParameters(p) {
    const base = this.scratch >> 2;
    const i32 = this.view(Int32Array);
    const f32 = this.view(Float32Array);
    i32[base] = p.channels;
    i32[base + 1] = p.type;
    i32[base + 2] = p.window;
    f32[base + 3] = p.fs;
    f32[base + 4] = p.fc1;
    f32[base + 5] = p.fc2;
    f32[base + 6] = p.gain;
    f32[base + 7] = p.df;
    return this.scratch;
  }

  statusAt() { return this.scratch + STATUS_OFFSET; }

  // A filter handle for a set and what it resolved to, or a QuenzelError;
  // `partitioned` as for filterWithTaps.
  open(parameters, { partitioned = false } = {}) {
    const request = this.normalise(parameters);
    const { taps, design } = this.designed(request);
    return { handle: this.filterWithTaps(taps, request.p.channels, { partitioned }), request, design };
  }

  // A filter of explicit taps, or a QuenzelError: the direct form, or with
  // `partitioned` the partitioned FFT method (the same convolution and
  // latency, not bit-exact: within about 1e-6 of full scale).
  filterWithTaps(taps, channels, { partitioned = false } = {}) {
    const x = this.x;
    const at = x.malloc(Math.max(4, taps.length * 4));
    if (!at) throw this.error('NO_MEMORY', null);
    try {
      this.view(Float32Array).set(taps, at >> 2);
      const statusAt = this.statusAt();
      const handle = partitioned
        ? x.quenzel_filter_new_partitioned(at, taps.length, channels, PARTITION_BLOCK, statusAt)
        : x.quenzel_filter_create_with_taps(at, taps.length, channels, statusAt);
      if (!handle) {
        const status = this.view(Int32Array)[statusAt >> 2];
        const name = this.statusNames[status] ?? 'BAD_ARGUMENT';
        throw new QuenzelError(this.statusMessage(status), status, name,
          name === 'BAD_TAPS' ? 'taps' : name === 'TOO_LONG' ? 'tapCount' : fieldOfStatus(name));
      }
      return handle;
    } finally {
      x.free(at);
    }
  }

  // The minimum-phase kernel of the magnitude response of `taps` (the
  // library's quenzel_minimum_phase): design work, a few seconds at 22051
  // taps. A QuenzelError for a count beyond MAX_MINIMUM_PHASE_TAPS, taps
  // that are not finite or all zero.
  minimumPhase(taps) {
    const x = this.x;
    const n = taps.length;
    const at = x.malloc(Math.max(4, n * 4));
    if (!at) throw this.error('NO_MEMORY', null);
    try {
      this.view(Float32Array).set(taps, at >> 2);
      const status = x.quenzel_minimum_phase(at, n, at);
      if (status !== 0) {
        throw new QuenzelError(this.statusMessage(status), status, this.statusNames[status] ?? 'BAD_ARGUMENT',
          'minimumPhase');
      }
      return this.view(Float32Array).slice(at >> 2, (at >> 2) + n);
    } finally {
      x.free(at);
    }
  }

  // The library's refusal, with the field it concerns; the two refusals of
  // options that contradict each other say what to change.
  fromResolution({ status, field }) {
    const name = this.statusNames[status] ?? 'BAD_ARGUMENT';
    let message = this.statusMessage(status);
    if (name === 'BAD_WINDOW' && field === 'beta') {
      message = 'β shapes the Kaiser window only: set window to "kaiser" or leave β out.';
    } else if (name === 'BAD_WINDOW' && field === 'atten') {
      message = 'Kaiser\'s estimates are for the Kaiser window: leave the window out or make it "kaiser".';
    } else if (field === 'atten' && (name === 'BAD_ATTENUATION' || name === 'BAD_BETA')) {
      // Both bounds at once: below the formulas' range, or a β beyond the window's.
      message = `Wrong stopband attenuation specified.\n\nCONDITION: ${this.constants.MIN_ATTENUATION} <= ` +
        `attenuation (dB) <= ${Math.floor(this.maxAttenuation * 10) / 10}`;
    }
    return new QuenzelError(message, status, name, field);
  }

  // The library's verdict without throwing: {ok, status, statusName, field,
  // message, tapCount}.
  judge(parameters) {
    try {
      const { status, field, design } = this.resolve(this.normalise(parameters));
      if (status !== 0) throw this.fromResolution({ status, field });
      return { ok: true, status: 0, statusName: 'OK', field: null, message: this.statusMessage(0), tapCount: design.tapCount };
    } catch (e) {
      if (!(e instanceof QuenzelError)) throw e;
      return { ok: false, status: e.status, statusName: e.statusName, field: e.field, message: e.message, tapCount: 0 };
    }
  }

  // {taps, latency, tapCount, beta, window, rule, parameters} of an accepted
  // set; a QuenzelError otherwise.
  design(parameters) {
    const request = this.normalise(parameters);
    const { taps, design } = this.designed(request);
    return {
      taps, latency: design.latency, tapCount: design.tapCount,
      beta: design.window === this.windowFromName('kaiser') ? design.beta : null,
      rule: request.rule, minimumPhase: design.minimumPhase, parameters: { ...request.p, window: design.window },
    };
  }

  // Kaiser's tap count and β for `atten` dB within `df` Hz at `fs` Hz (the
  // library's quenzel_kaiser_order, as scipy.signal.kaiserord, the count
  // made odd); the count is NaN where the formulas give none.
  kaiserOrder(atten, df, fs) {
    const countAt = this.scratch + STATUS_OFFSET;
    const betaAt = this.scratch + STATUS_OFFSET + 8;
    const status = this.x.quenzel_kaiser_order(Number(atten), Number(df), Number(fs), countAt, betaAt);
    return {
      tapCount: status === 0 ? this.view(Int32Array)[countAt >> 2] : NaN,
      beta: this.x.quenzel_kaiser_beta(Number(atten)),
    };
  }

  // The largest attenuation whose Kaiser β the library accepts, dB (β grows
  // with the attenuation).
  largestAttenuation() {
    let low = this.constants.MIN_ATTENUATION;
    let high = 1e4;
    for (let i = 0; i < 60; ++i) {
      const middle = (low + high) / 2;
      if (Math.fround(this.x.quenzel_kaiser_beta(middle)) <= this.constants.MAX_KAISER_BETA) low = middle;
      else high = middle;
    }
    return low;
  }

  tapsOf(handle) {
    const count = this.x.quenzel_filter_tap_count(handle);
    const start = this.x.quenzel_filter_taps(handle) >> 2;
    return this.view(Float32Array).slice(start, start + count);
  }

  // A whole interleaved stream through a new filter: the output trails the
  // input by the latency and has its length. `channels` defaults to the set's.
  filter(parameters, samples, { channels, onProgress } = {}) {
    const p = channels === undefined ? parameters : { ...parameters, channels };
    const f = new this.Filter(p);
    try {
      return f.process(samples, undefined, onProgress);
    } finally {
      f.free();
    }
  }

  // |H| (linear) and arg H (radians) of `taps` at each frequency of `hz`, in
  // double precision, by the library's own function.
  frequencyResponse(taps, fs, hz, { phase = true } = {}) {
    const n = hz.length;
    const x = this.x;
    const tapsAt = x.malloc(Math.max(4, taps.length * 4));
    const hzAt = x.malloc(Math.max(8, n * 8));
    const magnitudeAt = x.malloc(Math.max(8, n * 8));
    const phaseAt = phase ? x.malloc(Math.max(8, n * 8)) : 0;
    try {
      if (!tapsAt || !hzAt || !magnitudeAt || (phase && !phaseAt)) throw this.error('NO_MEMORY', null);
      this.view(Float32Array).set(taps, tapsAt >> 2);
      this.view(Float64Array).set(hz, hzAt >> 3);
      x.quenzel_frequency_response(tapsAt, taps.length, fs, hzAt, n, magnitudeAt, phaseAt);
      const f64 = this.view(Float64Array);
      return {
        magnitude: f64.slice(magnitudeAt >> 3, (magnitudeAt >> 3) + n),
        phase: phase ? f64.slice(phaseAt >> 3, (phaseAt >> 3) + n) : null,
      };
    } finally {
      for (const at of [tapsAt, hzAt, magnitudeAt, phaseAt]) if (at) x.free(at);
    }
  }
}

const registry = typeof FinalizationRegistry === 'function'
  ? new FinalizationRegistry(({ engine, handle, buffers }) => {
    engine.x.quenzel_filter_free(handle);
    for (const at of buffers) engine.x.free(at);
  })
  : null;

// One engine filter: a stream that continues across process() calls bit for
// bit. process() allocates nothing in the module once the filter exists
// when it is given an output array, so it suits a real-time callback.
// `method`: 'direct' (exact), or 'partitioned' (FFT, for long kernels; the
// same latency, not bit-exact).
export class Filter {
  constructor(engine, p, { blockFrames = 4096, method = 'direct' } = {}) {
    this.engine = engine;
    const x = engine.x;
    if (method !== 'direct' && method !== 'partitioned') throw new TypeError(`no method '${method}'`);
    const partitioned = method === 'partitioned';
    if (p && p.taps !== undefined) {
      const taps = p.taps instanceof Float32Array ? p.taps : Float32Array.from(p.taps);
      const channels = p.channels ?? 1;
      if (!(Number.isInteger(channels) && channels >= 1 && channels <= 0x7fffffff)) throw engine.error('BAD_CHANNELS');
      this.handle = engine.filterWithTaps(taps, channels, { partitioned });
      this.beta = null;
      this.minimumPhase = false;
    } else {
      const { handle, design } = engine.open(p, { partitioned });
      this.handle = handle;
      this.beta = design.window === engine.windowFromName('kaiser') ? design.beta : null;
      this.minimumPhase = design.minimumPhase;
    }
    this.method = method;
    this.channels = x.quenzel_filter_channels(this.handle);
    this.tapCount = x.quenzel_filter_tap_count(this.handle);
    // A minimum-phase kernel has no fixed delay to speak of.
    this.latency = this.minimumPhase ? 0 : x.quenzel_filter_latency(this.handle);
    this.blockFrames = blockFrames;
    const bytes = blockFrames * this.channels * 4;
    this.input = x.malloc(bytes);
    this.output = x.malloc(bytes);
    if (!this.input || !this.output) {
      this.free();
      throw engine.error('NO_MEMORY', null);
    }
    this.token = {};
    registry?.register(this, { engine, handle: this.handle, buffers: [this.input, this.output] }, this.token);
  }

  get taps() { return this.engine.tapsOf(this.checked()); }

  checked() {
    if (!this.handle) throw new Error('this filter has been freed');
    return this.handle;
  }

  // Filters interleaved `input` (a whole number of frames) into `output`
  // (a new array when left out) and returns it; input and output may be the
  // same array.
  process(input, output = new Float32Array(input.length), onProgress) {
    const handle = this.checked();
    const c = this.channels;
    if (input.length % c !== 0) {
      throw new QuenzelError(`The sample count (${input.length}) is not a multiple of the channel count (${c}).`,
        this.engine.status.BAD_ARGUMENT, 'BAD_ARGUMENT', 'samples');
    }
    if (output.length < input.length) {
      throw new QuenzelError('The output is shorter than the input.', this.engine.status.BAD_ARGUMENT, 'BAD_ARGUMENT', 'output');
    }
    const frames = input.length / c;
    const x = this.engine.x;
    if (frames <= this.blockFrames && !onProgress) {
      // One call, through views kept from the last: a real-time callback's
      // path creates no object at all.
      this.engine.view(Float32Array).set(input, this.input >> 2);
      x.quenzel_filter_process(handle, this.input, this.output, frames);
      output.set(this.outputView(input.length));
      return output;
    }
    for (let frame = 0; frame < frames; frame += this.blockFrames) {
      const n = Math.min(this.blockFrames, frames - frame);
      const from = frame * c;
      const heap = this.engine.view(Float32Array);  // the memory may have grown
      heap.set(input.subarray(from, from + n * c), this.input >> 2);
      x.quenzel_filter_process(handle, this.input, this.output, n);
      output.set(heap.subarray(this.output >> 2, (this.output >> 2) + n * c), from);
      onProgress?.((frame + n) / frames);
    }
    return output;
  }

  outputView(length) {
    const buffer = this.engine.memory.buffer;
    if (!this.kept || this.kept.buffer !== buffer || this.kept.length !== length) {
      this.kept = new Float32Array(buffer, this.output, length);
    }
    return this.kept;
  }

  reset() { this.engine.x.quenzel_filter_reset(this.checked()); }

  // The last taps - 1 input frames, interleaved, oldest first: what a new
  // filter with the same taps needs (prime) to continue this stream.
  history() {
    const handle = this.checked();
    const x = this.engine.x;
    const frames = x.quenzel_filter_history(handle, 0, 0);
    const at = x.malloc(Math.max(4, frames * this.channels * 4));
    if (!at) throw this.engine.error('NO_MEMORY', null);
    try {
      x.quenzel_filter_history(handle, at, frames);
      return this.engine.view(Float32Array).slice(at >> 2, (at >> 2) + frames * this.channels);
    } finally {
      x.free(at);
    }
  }

  // Feeds interleaved frames into the history without output.
  prime(samples) {
    const handle = this.checked();
    const x = this.engine.x;
    const at = x.malloc(Math.max(4, samples.length * 4));
    if (!at) throw this.engine.error('NO_MEMORY', null);
    try {
      this.engine.view(Float32Array).set(samples, at >> 2);
      x.quenzel_filter_prime(handle, at, samples.length / this.channels);
    } finally {
      x.free(at);
    }
  }

  free() {
    if (!this.handle && !this.input && !this.output) return;
    const x = this.engine.x;
    registry?.unregister(this.token);
    if (this.handle) x.quenzel_filter_free(this.handle);
    if (this.input) x.free(this.input);
    if (this.output) x.free(this.output);
    this.handle = 0;
    this.input = 0;
    this.output = 0;
  }
}

// A node that filters live audio with the exact kernel, in an
// AudioWorkletProcessor (worklet.js). `parameters` is a set, or
// {taps, channels}; the node has that many input and output channels.
export async function createFilterNode(context, parameters, { build = 'auto', module = null } = {}) {
  const compiled = module ? { module, build } : await compile(build);
  await context.audioWorklet.addModule(new URL('./worklet.js', import.meta.url));
  // Checked here, where a refusal can be thrown to the caller.
  const engine = await load({ module: compiled.module, build: compiled.build });
  const f = new engine.Filter(parameters);
  const { channels, latency } = f;
  f.free();
  const node = new AudioWorkletNode(context, 'quenzel-filter', {
    numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [channels],
    channelCount: channels, channelCountMode: 'explicit', channelInterpretation: 'discrete',
    processorOptions: { module: compiled.module, build: compiled.build, parameters },
  });
  node.latency = latency;
  node.channels = channels;
  return node;
}
