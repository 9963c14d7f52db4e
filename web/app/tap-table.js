// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The tap table, virtualised: only the rows in view (and a screenful either
// side) are in the document, so a million taps cost what forty do.

const ROW_HEIGHT = 24;  // px, fixed by the style sheet's row height
const MARGIN_ROWS = 40;

export class TapTable {
  constructor(scroller, table) {
    this.scroller = scroller;
    this.body = table.tBodies[0];
    this.taps = new Float32Array(0);
    this.drawn = '';
    table.setAttribute('aria-rowcount', '1');
    scroller.addEventListener('scroll', () => this.draw());
    new ResizeObserver(() => this.draw()).observe(scroller);
  }

  show(taps) {
    this.taps = taps;
    this.drawn = '';
    this.body.parentElement.setAttribute('aria-rowcount', String(taps.length + 1));
    this.draw();
  }

  draw() {
    const n = this.taps.length;
    const view = Math.ceil((this.scroller.clientHeight || 300) / ROW_HEIGHT);
    const top = Math.floor(this.scroller.scrollTop / ROW_HEIGHT);
    const from = Math.max(0, top - MARGIN_ROWS);
    const to = Math.min(n, top + view + MARGIN_ROWS);
    const key = `${from}:${to}:${n}`;
    if (key === this.drawn) return;
    this.drawn = key;
    const centre = (n - 1) / 2;
    const rows = [`<tr class="spacer" aria-hidden="true" style="height:${from * ROW_HEIGHT}px"><td colspan="3"></td></tr>`];
    for (let i = from; i < to; ++i) {
      rows.push(`<tr aria-rowindex="${i + 2}"><td>${i}</td><td>${i - centre}</td><td>${this.taps[i].toPrecision(9)}</td></tr>`);
    }
    rows.push(`<tr class="spacer" aria-hidden="true" style="height:${(n - to) * ROW_HEIGHT}px"><td colspan="3"></td></tr>`);
    this.body.innerHTML = rows.join('');
  }
}
