// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The whole design in the page's address, so that it can be shared and the
// browser's back and forward step through the changes: the query holds the
// controls' values, type and window by the library's names. Other query
// parameters (?wasm=…) are kept.

const NUMBERS = ['fs', 'fc1', 'fc2', 'df', 'gain', 'channels'];
const RULE_FIELDS = { host: [], taps: ['taps', 'beta'], atten: ['atten'] };

// `state`: the controls' values as text ({type, window: codes; rule; …};
// minimumPhase a boolean, `phase=minimum` in the address).
export function writeDesign(href, state, engine) {
  const url = new URL(href);
  const q = url.searchParams;
  for (const key of ['type', 'window', 'rule', ...NUMBERS, 'taps', 'beta', 'atten', 'phase']) q.delete(key);
  q.set('type', engine.types[Number(state.type)] ?? state.type);
  if (state.rule !== 'atten') q.set('window', engine.windows[Number(state.window)] ?? state.window);
  for (const key of NUMBERS) {
    if (key === 'fc2' && Number(state.type) < 2) continue;
    q.set(key, state[key]);
  }
  if (state.rule !== 'host') q.set('rule', state.rule);
  for (const key of RULE_FIELDS[state.rule] ?? []) q.set(key, state[key]);
  if (state.minimumPhase) q.set('phase', 'minimum');
  return url.href;
}

// {state: the controls' values an address gives (what it leaves out stays
// as it is), ignored: what it says that names nothing, as `key=value`}.
export function readDesign(href, engine) {
  const q = new URL(href).searchParams;
  const state = {};
  const ignored = [];
  const named = (key, lookup) => {
    if (!q.has(key)) return;
    const c = lookup(q.get(key));
    if (c >= 0) state[key] = String(c);
    else ignored.push(`${key}=${q.get(key)}`);
  };
  named('type', (n) => engine.typeFromName(n));
  named('window', (n) => engine.windowFromName(n));
  for (const key of [...NUMBERS, 'taps', 'beta', 'atten']) if (q.has(key)) state[key] = q.get(key);
  const rule = q.get('rule') ?? 'host';
  if (!(rule in RULE_FIELDS)) ignored.push(`rule=${rule}`);
  state.rule = rule in RULE_FIELDS ? rule : 'host';
  const phase = q.get('phase');
  if (phase !== null && phase !== 'minimum' && phase !== 'linear') ignored.push(`phase=${phase}`);
  state.minimumPhase = phase === 'minimum';
  return { state, ignored };
}
