// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Types of the Quenzel engine for JavaScript (quenzel.js).

export type Build = 'simd' | 'scalar';
export type TypeName = 'lowpass' | 'highpass' | 'bandpass' | 'bandstop';
export type WindowName = 'hamming' | 'hann' | 'blackman' | 'rectangular' | 'kaiser';

/** A parameter set. Missing fields take the host library's defaults. `type`
 * and `window` are codes or names (any case). `tapCount` (odd), `beta` and
 * `atten` (dB) choose the file-work designs, by the library's rules
 * (quenzel_resolve): `beta` or `atten` mean the Kaiser window; `atten` gives
 * Kaiser's count and β, and a given `tapCount` or `beta` wins over either;
 * `beta` alone keeps the host rule's count for `df` (in mono); such designs
 * may reach MAX_FILTER_SAMPLES taps × channels. */
export interface Parameters {
  type?: number | TypeName;
  window?: number | WindowName;
  fs?: number;
  fc1?: number;
  fc2?: number;
  gain?: number;
  df?: number;
  channels?: number;
  tapCount?: number;
  beta?: number;
  atten?: number;
  /** The minimum-phase kernel of the design's magnitude (latency 0). */
  minimumPhase?: boolean;
}

/** A filter from explicit taps. */
export interface TapSet {
  taps: Float32Array | number[];
  channels?: number;
}

export interface Design {
  taps: Float32Array;
  latency: number;
  tapCount: number;
  beta: number | null;
  rule: 'host' | 'beta' | 'taps' | 'atten';
  minimumPhase: boolean;
  parameters: Required<Omit<Parameters, 'tapCount' | 'beta' | 'atten' | 'minimumPhase'>> & { type: number; window: number };
}

export interface Verdict {
  ok: boolean;
  status: number;
  statusName: string;
  field: string | null;
  message: string;
  tapCount: number;
}

export declare class QuenzelError extends Error {
  /** The library's status code (QuenzelStatus). */
  status: number;
  /** Its name without QUENZEL_: "BAD_FC1", "BAD_BETA", … */
  statusName: string;
  /** The parameter it is about: "fc1", "beta", "atten", … or null. */
  field: string | null;
}

export interface FilterOptions {
  /** Frames handed to the library per call (default 4096). */
  blockFrames?: number;
  /** 'direct' (default): exact, bit for bit the plain loop. 'partitioned':
   * partitioned FFT convolution for long kernels, the same latency, not
   * bit-exact (within about 1e-6 of full scale). */
  method?: 'direct' | 'partitioned';
}

/** One engine filter: process() continues the stream bit for bit. */
export declare class Filter {
  readonly channels: number;
  readonly tapCount: number;
  /** (tapCount - 1) / 2 frames: the output trails the input by this. */
  readonly latency: number;
  readonly beta: number | null;
  readonly minimumPhase: boolean;
  readonly method: 'direct' | 'partitioned';
  readonly taps: Float32Array;
  /** Interleaved frames in, interleaved frames out (a new array unless `output` is given; it may be `input`). */
  process(input: Float32Array, output?: Float32Array, onProgress?: (fraction: number) => void): Float32Array;
  reset(): void;
  /** The last tapCount - 1 input frames, interleaved, oldest first. */
  history(): Float32Array;
  /** Feeds interleaved frames into the history without output. */
  prime(samples: Float32Array): void;
  /** Frees the library's filter now (otherwise when garbage-collected). */
  free(): void;
}

export interface FilterClass {
  new (parameters: Parameters | TapSet, options?: FilterOptions): Filter;
  fromTaps(taps: Float32Array | number[], channels?: number, options?: FilterOptions): Filter;
}

export interface Constants {
  KAISER_BETA: number;
  MAX_KAISER_BETA: number;
  MIN_DF: number;
  HISTORY_CAPACITY: number;
  MAX_FILTER_SAMPLES: number;
  WINDOW_COUNT: number;
  TYPE_COUNT: number;
  MAX_MINIMUM_PHASE_TAPS: number;
  /** dB: Kaiser's formulas hold from here up. */
  MIN_ATTENUATION: number;
  /** An `auto` method takes the FFT from this many taps up. */
  AUTO_FFT_TAPS: number;
}

export declare class Quenzel {
  readonly build: Build;
  /** "wasm_simd" or "reference". */
  readonly kernel: string;
  readonly version: string;
  readonly constants: Constants;
  /** Window and type names by code, from the library. */
  readonly windows: readonly string[];
  readonly types: readonly string[];
  /** Status codes by name ("OK", "BAD_FC1", …). */
  readonly status: Readonly<Record<string, number>>;
  readonly statusNames: readonly string[];
  /** The largest attenuation whose Kaiser β the library accepts, dB. */
  readonly maxAttenuation: number;
  readonly Filter: FilterClass;
  defaults(): Required<Omit<Parameters, 'tapCount' | 'beta' | 'atten' | 'minimumPhase'>> & { type: number; window: number };
  /** Throws QuenzelError for a refused set. */
  design(parameters: Parameters): Design;
  judge(parameters: Parameters): Verdict;
  filter(parameters: Parameters | TapSet, samples: Float32Array,
         options?: { channels?: number; onProgress?: (fraction: number) => void }): Float32Array;
  frequencyResponse(taps: Float32Array, fs: number, hz: Float64Array | number[],
                    options?: { phase?: boolean }): { magnitude: Float64Array; phase: Float64Array | null };
  /** The library's minimum-phase kernel of the same magnitude response. */
  minimumPhase(taps: Float32Array): Float32Array;
  statusMessage(status: number | string): string;
  windowFromName(name: string): number;
  typeFromName(name: string): number;
  windowTapFactor(window: number): number;
  /** Kaiser's count (odd; NaN where the formulas give none) and β, as scipy.signal.kaiserord. */
  kaiserOrder(atten: number, df: number, fs: number): { tapCount: number; beta: number };
}

export declare function hasSimd(): boolean;
export declare function compile(build?: Build | 'auto'): Promise<{ module: WebAssembly.Module; build: Build }>;
export declare function load(options?: { build?: Build | 'auto'; module?: WebAssembly.Module }): Promise<Quenzel>;
export declare function loadModule(module: WebAssembly.Module, build?: Build): Quenzel;

export interface FilterNode extends AudioWorkletNode {
  readonly latency: number;
  readonly channels: number;
}

/** An AudioWorkletNode running one engine filter on live audio. */
export declare function createFilterNode(context: BaseAudioContext, parameters: Parameters | TapSet,
                                         options?: { build?: Build | 'auto'; module?: WebAssembly.Module }): Promise<FilterNode>;
