// The taps as text in the formats people paste them into: every value
// written with the fewest digits that read back as the same float32.

export function shortestFloat32(value) {
  if (Object.is(value, -0)) return '-0';
  if (value === 0) return '0';
  for (let digits = 1; digits <= 9; ++digits) {
    const text = value.toPrecision(digits);
    if (Math.fround(Number(text)) === value) return tidy(text);
  }
  return tidy(value.toPrecision(9));
}

// "1.500e-7" → "1.5e-7", "2.50" → "2.5".
function tidy(text) {
  const [mantissa, exponent] = text.split('e');
  let m = mantissa;
  if (m.includes('.')) m = m.replace(/0+$/, '').replace(/\.$/, '');
  return exponent === undefined ? m : `${m}e${exponent}`;
}

// A C float literal: always with a decimal point or an exponent, then f.
function cFloat(value) {
  const text = shortestFloat32(value);
  return /[.e]/.test(text) ? `${text}f` : `${text}.0f`;
}

export const TAP_FORMATS = {
  text: {
    label: 'Text', extension: 'txt', mime: 'text/plain',
    render: (taps) => Array.from(taps, shortestFloat32).join('\n') + '\n',
  },
  csv: {
    label: 'CSV', extension: 'csv', mime: 'text/csv',
    render: (taps) => {
      const centre = (taps.length - 1) / 2;
      const rows = Array.from(taps, (v, i) => `${i},${i - centre},${shortestFloat32(v)}`);
      return ['index,offset,tap', ...rows].join('\n') + '\n';
    },
  },
  json: {
    label: 'JSON', extension: 'json', mime: 'application/json',
    render: (taps, description) =>
      `{\n  "description": ${JSON.stringify(description)},\n  "taps": [${Array.from(taps, shortestFloat32).join(', ')}]\n}\n`,
  },
  c: {
    label: 'C array', extension: 'h', mime: 'text/x-c',
    render: (taps, description) => {
      const lines = [];
      for (let i = 0; i < taps.length; i += 4) {
        lines.push('    ' + Array.from(taps.subarray(i, i + 4), cFloat).join(', ') + ',');
      }
      return `/* ${description} */\nstatic const float quenzel_taps[${taps.length}] = {\n${lines.join('\n')}\n};\n`;
    },
  },
  numpy: {
    label: 'numpy', extension: 'py', mime: 'text/x-python',
    render: (taps, description) =>
      `# ${description}\nimport numpy as np\nh = np.array([${Array.from(taps, shortestFloat32).join(', ')}], dtype=np.float32)\n`,
  },
};
