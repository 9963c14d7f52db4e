// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What to change, for a set the library rejects: chosen by the library's
// status code and the field it is about, worded with the set's own numbers.
// `engine` supplies the limits and names; `p` is the set as the page read it.

const hz = (v) => `${+Number(v).toPrecision(6)} Hz`;
const floor1 = (v) => (Math.floor(v * 10) / 10).toFixed(1);
const count = (n) => (Number.isFinite(n) ? Math.round(n).toLocaleString('en') : 'too many');

export function advice(verdict, p, engine, rule) {
  const { constants: k, windows, types } = engine;
  const half = p.fs / 2;
  const nyquist = Number.isFinite(half) && half > 0 ? hz(half) : 'Fs/2';
  const typeName = types[p.type] ?? '';
  switch (verdict.statusName) {
    case 'BAD_FC1': return `Set Fc1 above 0 Hz and at most ${nyquist}.`;
    case 'BAD_FC2':
      return typeName === 'bandpass'
        ? `For a bandpass, set Fc2 above Fc1 (${hz(p.fc1)}) and at most ${nyquist}.`
        : `For a bandstop, set Fc2 at least Fc1 (${hz(p.fc1)}) and at most ${nyquist}.`;
    case 'BAD_DF':
      return rule === 'atten' ? `Set dF above 0 Hz and at most ${nyquist}.` : `Set dF between ${k.MIN_DF} Hz and ${nyquist}.`;
    case 'BAD_TYPE': return `Choose one of ${types.join(', ')}.`;
    case 'BAD_FS': return 'Set Fs to a positive, finite rate.';
    case 'BAD_GAIN': return 'Set a positive, finite gain (1, or 0 dB, passes the passband unchanged).';
    case 'BAD_WINDOW':
      if (verdict.field === 'beta') return 'Choose the Kaiser window, or leave β out.';
      if (verdict.field === 'atten') return 'Choose the Kaiser window, or leave the attenuation out.';
      return `Choose one of the windows: ${windows.join(', ')}.`;
    case 'BAD_CHANNELS': return 'Use a whole number of channels, 1 or more.';
    case 'TOO_LONG': {
      if (rule !== 'host') {
        return `Use fewer taps or fewer channels: taps × channels may be at most ${count(k.MAX_FILTER_SAMPLES)}.`;
      }
      const factor = engine.windowTapFactor(p.window);
      // In doubles: a large Fs must not wrap round.
      let taps = Math.round((factor * p.fs) / p.df);
      if (taps % 2 === 0) taps += 1;
      const widest = (factor * p.fs * p.channels) / (k.HISTORY_CAPACITY - p.channels);
      const plural = p.channels > 1 ? 's' : '';
      return `This set needs about ${count(taps)} taps × ${p.channels} channel${plural} = ${count(taps * p.channels)} ` +
        `history samples; the library keeps ${count(k.HISTORY_CAPACITY)}. Widen dF to about ` +
        `${Number.isFinite(widest) && widest > 0 ? hz(Math.ceil(widest)) : 'more'} or more, use fewer channels, or a window with a ` +
        'narrower transition (rectangular needs the fewest taps).';
    }
    case 'NOT_NORMALISABLE':
      return 'The response at the reference frequency (DC, Nyquist or the band centre) vanishes or overflows: ' +
        'move the corners apart, or change dF or the gain.';
    case 'BAD_TAPS':
      return verdict.field === 'atten'
        ? 'This attenuation needs more taps than the library makes: ask for less, or widen dF.'
        : 'Use an odd number of taps, 1 or more.';
    case 'BAD_BETA':
      if (verdict.field === 'atten') return `Ask for at most ${floor1(engine.maxAttenuation)} dB.`;
      return `Use a β from 0 to ${k.MAX_KAISER_BETA}.`;
    case 'BAD_ATTENUATION':
      return `Ask for ${k.MIN_ATTENUATION} to ${floor1(engine.maxAttenuation)} dB: below ${k.MIN_ATTENUATION} dB ` +
        `Kaiser's estimates do not hold, above it β would pass ${k.MAX_KAISER_BETA}.`;
    case 'NO_MEMORY': return 'Use fewer taps.';
    default: return '';
  }
}
