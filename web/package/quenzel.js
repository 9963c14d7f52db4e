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

// Which field of a parameter set each status is about.
const STATUS_FIELDS = {
  BAD_FC1: 'fc1', BAD_FC2: 'fc2', BAD_DF: 'df', BAD_TYPE: 'type', BAD_FS: 'fs', BAD_GAIN: 'gain',
  BAD_WINDOW: 'window', BAD_CHANNELS: 'channels', TOO_LONG: 'df', NOT_NORMALISABLE: 'fc1',
  BAD_TAPS: 'tapCount', BAD_BETA: 'beta',
};
const FIELD_STATUS = {
  fc1: 'BAD_FC1', fc2: 'BAD_FC2', df: 'BAD_DF', type: 'BAD_TYPE', fs: 'BAD_FS', gain: 'BAD_GAIN',
  window: 'BAD_WINDOW', channels: 'BAD_CHANNELS', tapCount: 'BAD_TAPS', beta: 'BAD_BETA', atten: 'BAD_ARGUMENT',
};
const PARAMETER_KEYS = ['type', 'window', 'fs', 'fc1', 'fc2', 'gain', 'df', 'channels', 'tapCount', 'beta', 'atten',
                        'minimumPhase'];
// Below 8 dB Kaiser's estimates do not hold (scipy refuses them too).
const MIN_ATTENUATION = 8;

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

// Kaiser's estimates, as scipy.signal.kaiserord makes them (and as
// `quenzel --atten` does): the tap count and β that reach `atten` dB of
// stopband with a transition `df` Hz wide, from the float32 values the
// library is handed; the count raised to the next odd one. The count is NaN
// where dF is not in (0, Fs/2].
export function kaiserOrder(atten, df, fs) {
  const A = Number(atten);
  const width = Math.fround(Number(df)) / (0.5 * Math.fround(Number(fs)));
  let beta;
  if (A > 50) beta = 0.1102 * (A - 8.7);
  else if (A > 21) beta = 0.5842 * (A - 21) ** 0.4 + 0.07886 * (A - 21);
  else beta = 0;
  if (!(width > 0 && width <= 1)) return { tapCount: NaN, beta };
  let tapCount = Math.ceil((A - 7.95) / 2.285 / (Math.PI * width) + 1);
  if (tapCount % 2 === 0) tapCount += 1;
  return { tapCount, beta };
}

// The attenuation whose Kaiser β is `beta` (above 50 dB, where the rule is linear).
const attenuationForBeta = (beta) => beta / 0.1102 + 8.7;

const FILTER_PARAMETERS_BYTES = 32;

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
      MAX_MINIMUM_PHASE_TAPS: constant(7),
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
    this.maxAttenuation = attenuationForBeta(this.constants.MAX_KAISER_BETA);
    // Scratch for calls that hand the library small structures.
    this.scratch = x.malloc(FILTER_PARAMETERS_BYTES + 16);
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

  error(statusName, field = STATUS_FIELDS[statusName], message = this.statusMessage(statusName)) {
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

  // A parameter set as the library takes it, with the design rule it asks
  // for: {p, rule: "host" | "taps" | "atten", tapCount, beta}. Names are
  // looked up by the library; whatever it cannot take is refused here with
  // the status of the field it is about.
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
    const rule = this.normaliseRule(parameters, given);
    rule.minimumPhase = parameters.minimumPhase === true;
    return rule;
  }

  normaliseRule(parameters, given) {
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
    const kaiser = this.windowFromName('kaiser');
    if (given('atten')) {
      if (given('tapCount') || given('beta')) {
        throw new QuenzelError('Give an attenuation, or a tap count and β, not both.', this.status.BAD_ARGUMENT,
          'BAD_ARGUMENT', 'atten');
      }
      if (given('window') && p.window !== kaiser) {
        throw new QuenzelError('Kaiser\'s estimates are for the Kaiser window: leave the window out or make it "kaiser".',
          this.status.BAD_WINDOW, 'BAD_WINDOW', 'window');
      }
      const atten = parameters.atten;
      const top = this.maxAttenuation;
      if (!(typeof atten === 'number' && atten >= MIN_ATTENUATION && atten <= top)) {
        throw new QuenzelError(`Wrong stopband attenuation specified.\n\nCONDITION: ${MIN_ATTENUATION} <= attenuation (dB) <= ` +
          `${Math.floor(top * 10) / 10}`, this.status.BAD_ARGUMENT, 'BAD_ARGUMENT', 'atten');
      }
      const { tapCount, beta } = kaiserOrder(atten, p.df, p.fs);
      if (Number.isNaN(tapCount)) {
        throw new QuenzelError('Wrong frequency transition width (dF) for the attenuation specified.\n\n' +
          'CONDITION: 0 < dF <= Sampling Frequency /2', this.status.BAD_DF, 'BAD_DF', 'df');
      }
      if (!(tapCount <= 0x7fffffff)) throw this.error('TOO_LONG', 'df');
      p.window = kaiser;
      return { p, rule: 'atten', tapCount, beta };
    }
    if (given('beta')) {
      if (typeof parameters.beta !== 'number') throw this.error('BAD_BETA');
      if (p.window !== kaiser) {
        throw new QuenzelError('β shapes the Kaiser window only: set window to "kaiser" or leave β out.',
          this.status.BAD_BETA, 'BAD_BETA', 'beta');
      }
    }
    if (given('tapCount')) {
      const n = parameters.tapCount;
      if (!(Number.isInteger(n) && Math.abs(n) <= 0x7fffffff)) throw this.error('BAD_TAPS');
      return { p, rule: 'taps', tapCount: n, beta: given('beta') ? parameters.beta : this.constants.KAISER_BETA };
    }
    if (given('beta')) return { p, rule: 'beta', tapCount: null, beta: parameters.beta };
    return { p, rule: 'host', tapCount: null, beta: p.window === kaiser ? this.constants.KAISER_BETA : null };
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

  statusAt() { return this.scratch + FILTER_PARAMETERS_BYTES; }

  // A filter handle for a set, or a QuenzelError. `rule.beta` with no tap
  // count takes the host rule's count.
  open(parameters) {
    const rule = this.normalise(parameters);
    const at = this.writeParameters(rule.p);
    const x = this.x;
    const statusAt = this.statusAt();
    let tapCount = rule.tapCount;
    if (rule.rule === 'beta') {
      const status = x.quenzel_judge(at, statusAt);
      if (status !== 0) throw this.fromStatus(status, rule);
      tapCount = this.view(Int32Array)[statusAt >> 2];
    }
    this.view(Int32Array)[statusAt >> 2] = 0;
    const handle = tapCount === null
      ? x.quenzel_filter_create(at, statusAt)
      : x.quenzel_filter_create_designed(at, tapCount, rule.beta, statusAt);
    if (!handle) throw this.fromStatus(this.view(Int32Array)[statusAt >> 2], rule);
    const designed = { ...rule, tapCount: x.quenzel_filter_tap_count(handle) };
    if (!rule.minimumPhase) return { handle, rule: designed };
    // The same magnitude with the energy as early as it can come: the
    // library's minimum-phase kernel, in a filter of its own.
    let taps;
    try {
      taps = this.minimumPhase(this.tapsOf(handle));
    } finally {
      x.quenzel_filter_free(handle);
    }
    return { handle: this.filterWithTaps(taps, rule.p.channels), rule: designed };
  }

  // A filter of explicit taps, or a QuenzelError.
  filterWithTaps(taps, channels) {
    const x = this.x;
    const at = x.malloc(Math.max(4, taps.length * 4));
    if (!at) throw this.error('NO_MEMORY', null);
    try {
      this.view(Float32Array).set(taps, at >> 2);
      const statusAt = this.statusAt();
      const handle = x.quenzel_filter_create_with_taps(at, taps.length, channels, statusAt);
      if (!handle) {
        const error = this.fromStatus(this.view(Int32Array)[statusAt >> 2], { rule: 'taps' });
        if (error.statusName === 'BAD_TAPS') error.field = 'taps';
        throw error;
      }
      return handle;
    } finally {
      x.free(at);
    }
  }

  // The minimum-phase kernel of the magnitude response of `taps` (the
  // library's quenzel_minimum_phase): design work, about a second at 22051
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
        const error = this.fromStatus(status, { rule: 'taps' });
        error.field = 'minimumPhase';
        throw error;
      }
      return this.view(Float32Array).slice(at >> 2, (at >> 2) + n);
    } finally {
      x.free(at);
    }
  }

  // The library's status, named for the field the user set: a tap count
  // or β that came from an attenuation is about the attenuation.
  fromStatus(status, rule) {
    const name = this.statusNames[status] ?? 'BAD_ARGUMENT';
    let field = STATUS_FIELDS[name] ?? null;
    if (rule.rule === 'atten' && (name === 'BAD_BETA' || name === 'BAD_TAPS')) field = 'atten';
    if (rule.rule === 'taps' && name === 'TOO_LONG') field = 'tapCount';
    return new QuenzelError(this.statusMessage(status), status, name, field);
  }

  // The library's verdict without throwing: {ok, status, statusName, field,
  // message, tapCount}.
  judge(parameters) {
    try {
      const { handle, rule } = this.open(parameters);
      this.x.quenzel_filter_free(handle);
      return { ok: true, status: 0, statusName: 'OK', field: null, message: this.statusMessage(0), tapCount: rule.tapCount };
    } catch (e) {
      if (!(e instanceof QuenzelError)) throw e;
      return { ok: false, status: e.status, statusName: e.statusName, field: e.field, message: e.message, tapCount: 0 };
    }
  }

  // {taps, latency, tapCount, beta, window, rule, parameters} of an accepted
  // set; a QuenzelError otherwise.
  design(parameters) {
    const { handle, rule } = this.open(parameters);
    try {
      return {
        taps: this.tapsOf(handle), latency: rule.minimumPhase ? 0 : this.x.quenzel_filter_latency(handle),
        tapCount: rule.tapCount, beta: rule.p.window === this.windowFromName('kaiser') ? rule.beta : null,
        rule: rule.rule, minimumPhase: rule.minimumPhase, parameters: { ...rule.p },
      };
    } finally {
      this.x.quenzel_filter_free(handle);
    }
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
export class Filter {
  constructor(engine, p, { blockFrames = 4096 } = {}) {
    this.engine = engine;
    const x = engine.x;
    if (p && p.taps !== undefined) {
      const taps = p.taps instanceof Float32Array ? p.taps : Float32Array.from(p.taps);
      const channels = p.channels ?? 1;
      if (!(Number.isInteger(channels) && channels >= 1 && channels <= 0x7fffffff)) throw engine.error('BAD_CHANNELS');
      this.handle = engine.filterWithTaps(taps, channels);
      this.beta = null;
      this.minimumPhase = false;
    } else {
      const { handle, rule } = engine.open(p);
      this.handle = handle;
      this.beta = rule.p.window === engine.windowFromName('kaiser') ? rule.beta : null;
      this.minimumPhase = rule.minimumPhase;
    }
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
