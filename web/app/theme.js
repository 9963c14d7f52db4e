// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The page's theme: the system's, or light or dark as chosen (kept across
// visits); the plots follow it.
import { $ } from './dom.js';
import { setPlotTheme } from './design-view.js';

function applyTheme(choice) {
  if (choice === 'auto') document.documentElement.removeAttribute('data-theme');
  else document.documentElement.dataset.theme = choice;
  const dark = choice === 'dark' || (choice === 'auto' && matchMedia('(prefers-color-scheme: dark)').matches);
  setPlotTheme(dark ? 'dark' : 'light');
}

// The saved choice on the menu and the page; the menu and the system's
// setting change it from then on.
export function setUpTheme() {
  const savedTheme = localStorage.getItem('quenzel-theme') ?? 'auto';
  $('theme').value = savedTheme;
  $('theme').addEventListener('change', () => {
    localStorage.setItem('quenzel-theme', $('theme').value);
    applyTheme($('theme').value);
  });
  matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => applyTheme($('theme').value));
  applyTheme(savedTheme);
}
