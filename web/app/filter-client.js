// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The filter worker, seen from the page: requests by id with their
// progress, cancelling them, and a new worker when one could not start.
import { build, module } from './engine.js';

let filterWorker = null;
let filterWorkerFailed = false;
export let filterWorkerReady = null;  // resolves once the worker has loaded (or failed to)
const pending = new Map();
let nextFilterRequest = 1;

// Started before it is needed (at load, and again as soon as one is ended),
// so that a file dropped after the network is gone is still filtered. A
// worker whose script cannot load fails its requests rather than leave them
// waiting.
export function startFilterWorker() {
  filterWorkerFailed = false;
  filterWorker = new Worker(new URL('./filter-worker.js', import.meta.url), { type: 'module' });
  filterWorker.postMessage({ module, build });
  let loaded;
  filterWorkerReady = new Promise((resolve) => { loaded = resolve; });
  const failed = () => {
    loaded();
    filterWorkerFailed = true;
    for (const { reject } of pending.values()) {
      reject(new Error('the filter could not start (its script did not load: is the page offline?)'));
    }
    pending.clear();
  };
  filterWorker.onerror = (event) => {
    event.preventDefault();
    failed();
  };
  filterWorker.onmessageerror = failed;
  filterWorker.onmessage = ({ data }) => {
    if (data.ready) {
      loaded();
      return;
    }
    const request = pending.get(data.id);
    if (!request) return;
    if (data.progress !== undefined) {
      request.onProgress(data.progress);
    } else {
      pending.delete(data.id);
      if (data.error !== undefined) request.reject(new Error(data.error));
      else request.resolve(data);
    }
  };
}

// Ends whatever the filter worker is doing: its requests reject. An idle
// worker is kept (it may be the only one left once the page is offline).
export function cancelFiltering() {
  if (!filterWorker || pending.size === 0) return;
  filterWorker.terminate();
  filterWorker = null;
  for (const { reject } of pending.values()) reject(new Error('cancelled'));
  pending.clear();
  startFilterWorker();
}

// {output (the stream and `latency` frames of flush), latency, tapCount,
// method}: long kernels by the partitioned method unless `exact`.
export function filterInWorker(parameters, samples, channels, onProgress = () => {}, exact = false) {
  if (!filterWorker || filterWorkerFailed) {
    filterWorker?.terminate();
    startFilterWorker();
  }
  return new Promise((resolve, reject) => {
    const id = nextFilterRequest++;
    pending.set(id, { resolve, reject, onProgress });
    const copy = Float32Array.from(samples);
    filterWorker.postMessage({ id, parameters: { ...parameters }, samples: copy, channels, exact }, [copy.buffer]);
  });
}
