// Filters whole streams off the page's thread, with the same build the page
// designs with, and reports progress as it goes.
import { loadEngine } from './engine.js';

let engine = null;

self.onmessage = async ({ data }) => {
  const { id, build, parameters, samples, channels } = data;
  try {
    if (!engine || engine.build !== build) engine = await loadEngine(build);
    let last = 0;
    const output = engine.filterStream(parameters, samples, channels, (fraction) => {
      // About a hundred updates are plenty for a progress bar.
      if (fraction - last >= 0.01 || fraction === 1) {
        last = fraction;
        self.postMessage({ id, progress: fraction });
      }
    });
    self.postMessage({ id, output }, [output.buffer]);
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};
