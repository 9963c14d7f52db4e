// What to change, for a set the library rejects: its message names the
// first check that failed; this says, with the set's own numbers, what
// would pass it.

// Transition width of each window in units of Fs / N (the tap-count rule).
const TAP_FACTOR = [3.3, 3.1, 5.5, 2.0, 10.0];
const HISTORY = 65536;

const hz = (v) => `${+Number(v).toPrecision(6)} Hz`;

export function advice(message, p) {
  const half = p.fs / 2;
  const nyquist = Number.isFinite(half) && half > 0 ? hz(half) : 'Fs/2';
  const first = message.split('\n')[0];
  if (first.includes('(Fc1)')) return `Set Fc1 above 0 Hz and at most ${nyquist}.`;
  if (first.includes('(Fc2)')) {
    return p.type === 2
      ? `For a bandpass, set Fc2 above Fc1 (${hz(p.fc1)}) and at most ${nyquist}.`
      : `For a bandstop, set Fc2 at least Fc1 (${hz(p.fc1)}) and at most ${nyquist}.`;
  }
  if (first.includes('(dF) for the attenuation')) return `Set dF above 0 Hz and at most ${nyquist}.`;
  if (first.includes('(dF)')) return `Set dF between 20 Hz and ${nyquist}.`;
  if (first.includes('Filter type')) return 'Choose lowpass, highpass, bandpass or bandstop (0 … 3).';
  if (first.includes('(Fs)')) return 'Set Fs to a positive, finite rate.';
  if (first.includes('gain')) return 'Set a positive, finite gain (1 passes the passband unchanged).';
  if (first.includes('window type')) return 'Choose one of the five windows (0 … 4).';
  if (first.includes('channels')) return 'Use at least one channel.';
  if (first.includes('history') && message.includes('65536')) {
    const factor = TAP_FACTOR[p.window] ?? 2;
    const taps = Math.trunc(factor / (p.df / p.fs) + 0.5) | 1;
    const widest = (factor * p.fs * p.channels) / (HISTORY - p.channels);
    return `This set needs about ${taps} taps × ${p.channels} channel${p.channels > 1 ? 's' : ''} = ` +
      `${taps * p.channels} history samples; the library keeps ${HISTORY}. Widen dF to about ` +
      `${hz(Math.ceil(widest))} or more, use fewer channels, or a window with a narrower transition ` +
      '(rectangular needs the fewest taps).';
  }
  if (first.includes('history')) return 'Use fewer taps or fewer channels: taps × channels may be at most 16777216.';
  if (first.includes('number of taps')) return 'Use an odd number of taps, 1 or more.';
  if (first.includes('Kaiser beta')) return 'Use a finite β of 0 or more.';
  if (first.includes('attenuation')) return 'Ask for at least 8 dB: below that Kaiser\'s estimates do not hold.';
  if (first.includes('normalised')) {
    return 'The response at the reference frequency (DC, Nyquist or the band centre) vanishes or overflows: ' +
      'move the corners apart, or change dF or the gain.';
  }
  if (first.includes('memory')) return 'Use fewer taps.';
  return '';
}
