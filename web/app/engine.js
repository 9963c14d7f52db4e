// The library's engine, compiled to WebAssembly, behind plain JavaScript
// calls. Used by the page (designs) and by the filtering worker (streams);
// both load the same build.

// Host defaults: the set the library starts with.
export const DEFAULT_PARAMETERS = Object.freeze({
  type: 0, window: 3, fs: 44100, fc1: 3000, fc2: 0, gain: 1, df: 2000, channels: 1,
});
export const KAISER_BETA = 6.76;
const KAISER = 4;
const MIN_ATTENUATION = 8;
// The page's own check, worded as the library words its own.
export const ATTENUATION_MESSAGE = 'Wrong stopband attenuation specified.\n\nCONDITION: 8 <= attenuation (dB)';
export const ATTENUATION_WIDTH_MESSAGE =
  'Wrong frequency transition width (dF) for the attenuation specified.\n\nCONDITION: 0 < dF <= Sampling Frequency /2';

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

export function browserHasSimd() {
  return typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
}

// "simd" where the browser has SIMD, else "scalar"; ?wasm=scalar (or simd)
// in the page's address forces one, for comparison and tests.
export function chooseBuild(search = '') {
  const forced = new URLSearchParams(search).get('wasm');
  if (forced === 'scalar' || forced === 'simd') return forced;
  return browserHasSimd() ? 'simd' : 'scalar';
}

const MODULE_URLS = { simd: '../wasm/quenzel.js', scalar: '../wasm/quenzel-scalar.js' };

export async function loadEngine(build) {
  const url = MODULE_URLS[build];
  if (!url) throw new Error(`unknown build ${build}`);
  const { default: createQuenzelModule } = await import(new URL(url, import.meta.url).href);
  return new Engine(await createQuenzelModule(), build);
}

// Kaiser's estimates, as scipy.signal.kaiserord makes them (and as
// `quenzel --atten` does): the tap count and β that reach `atten` dB of
// stopband with a transition `df` Hz wide, from the float32 values the
// library is handed. The count is raised to the next odd one (the designers
// need a centre tap); it is NaN where dF is not in (0, Fs/2].
export function kaiserOrder(atten, df, fs) {
  const A = Number(atten);
  const width = Math.fround(Number(df)) / (0.5 * Math.fround(Number(fs)));
  let beta;
  if (A > 50) beta = 0.1102 * (A - 8.7);
  else if (A > 21) beta = 0.5842 * (A - 21) ** 0.4 + 0.07886 * (A - 21);
  else beta = 0;
  if (!(width > 0 && width <= 1)) return { tapCount: NaN, beta };
  let tapCount = Math.ceil((A - 7.95) / 2.285 / (Math.PI * width) + 1);
  if (!(tapCount < 2147483646)) return { tapCount: NaN, beta };
  if (tapCount % 2 === 0) tapCount += 1;
  return { tapCount, beta };
}

// The design rule of a parameter set: the host's (tap count from dF,
// β 6.76), an explicit tap count and β, or Kaiser's from an attenuation.
export function designRule(p) {
  if (p.atten !== undefined && p.atten !== null) {
    // Below 8 dB Kaiser's estimates do not hold (scipy refuses them too).
    if (!(Number(p.atten) >= MIN_ATTENUATION && Number.isFinite(Number(p.atten)))) {
      return { explicit: true, refused: ATTENUATION_MESSAGE, window: KAISER };
    }
    const { tapCount, beta } = kaiserOrder(p.atten, p.df, p.fs);
    if (Number.isNaN(tapCount)) return { explicit: true, refused: ATTENUATION_WIDTH_MESSAGE, window: KAISER };
    return { explicit: true, tapCount, beta, window: KAISER };
  }
  if (p.tapCount !== undefined && p.tapCount !== null) {
    return { explicit: true, tapCount: p.tapCount, beta: p.beta ?? KAISER_BETA, window: p.window };
  }
  return { explicit: false, window: p.window };
}

export function withDefaults(p) {
  const full = { ...DEFAULT_PARAMETERS };
  for (const [key, value] of Object.entries(p ?? {})) if (value !== undefined) full[key] = value;
  return full;
}

class Engine {
  constructor(module, build) {
    this.m = module;
    this.build = build;
    this.kernel = module.UTF8ToString(module._quenzel_web_kernel_name());
    this.version = module.UTF8ToString(module._quenzel_version());
    this.parametersPtr = module._malloc(32);
    this.messagePtr = module._malloc(4);
  }

  // FilterParameters, 32 bytes: Channels, FilterType, WindowType (int32),
  // Fs, Fc1, Fc2, Gain, dF (float32).
  writeParameters(p, window) {
    const base = this.parametersPtr >> 2;
    const i32 = this.m.HEAP32;
    const f32 = this.m.HEAPF32;
    i32[base] = p.channels;
    i32[base + 1] = p.type;
    i32[base + 2] = window;
    f32[base + 3] = p.fs;
    f32[base + 4] = p.fc1;
    f32[base + 5] = p.fc2;
    f32[base + 6] = p.gain;
    f32[base + 7] = p.df;
  }

  // A filter handle (0 when rejected) and the library's message.
  open(parameters) {
    const p = withDefaults(parameters);
    const rule = designRule(p);
    if (rule.refused) return { filter: 0, message: rule.refused, rule };
    this.writeParameters(p, rule.window);
    const m = this.m;
    m.HEAP32[this.messagePtr >> 2] = 0;
    const filter = rule.explicit
      ? m._quenzel_filter_new_designed(this.parametersPtr, toInt32(rule.tapCount), rule.beta, this.messagePtr)
      : m._quenzel_filter_new(this.parametersPtr, this.messagePtr);
    const messageAddress = m.HEAP32[this.messagePtr >> 2];
    return { filter, message: messageAddress ? m.UTF8ToString(messageAddress) : '', rule };
  }

  // {ok, message, taps, latency, rule} for one parameter set.
  design(parameters) {
    const { filter, message, rule } = this.open(parameters);
    if (!filter) return { ok: false, message, taps: new Float32Array(0), latency: 0, rule };
    try {
      return { ok: true, message, taps: this.tapsOf(filter), latency: this.m._quenzel_filter_latency(filter), rule };
    } finally {
      this.m._quenzel_filter_free(filter);
    }
  }

  tapsOf(filter) {
    const count = this.m._quenzel_filter_tap_count(filter);
    const start = this.m._quenzel_filter_taps(filter) >> 2;
    return this.m.HEAPF32.slice(start, start + count);
  }

  // The whole stream through one engine filter, `chunkFrames` frames per
  // call (the stream continues across calls exactly), reporting progress.
  filterStream(parameters, samples, channels, onProgress = () => {}, chunkFrames = 16384) {
    if (!(Number.isInteger(channels) && channels >= 1)) throw new Error('channels must be a whole number >= 1');
    if (samples.length % channels !== 0) throw new Error('the sample count is not a multiple of the channel count');
    const { filter, message } = this.open({ ...parameters, channels });
    if (!filter) throw new Error(message);
    const m = this.m;
    const frames = samples.length / channels;
    const chunkSamples = chunkFrames * channels;
    const input = m._malloc(chunkSamples * 4);
    const output = m._malloc(chunkSamples * 4);
    const result = new Float32Array(samples.length);
    try {
      if (!input || !output) throw new Error('Not enough memory to filter the file.');
      for (let frame = 0; frame < frames; frame += chunkFrames) {
        const n = Math.min(chunkFrames, frames - frame);
        const from = frame * channels;
        // The heap may have grown: take the views afresh each time.
        m.HEAPF32.set(samples.subarray(from, from + n * channels), input >> 2);
        m._quenzel_filter_process(filter, input, output, n);
        result.set(m.HEAPF32.subarray(output >> 2, (output >> 2) + n * channels), from);
        onProgress((frame + n) / frames);
      }
      return result;
    } finally {
      m._free(input);
      m._free(output);
      m._quenzel_filter_free(filter);
    }
  }
}

function toInt32(value) {
  const n = Number(value);
  if (!Number.isFinite(n)) return -1;  // rejected by the tap-count check, as it should be
  return Math.max(-2147483648, Math.min(2147483647, Math.trunc(n)));
}
