// Texts that depend on the figures: headline totals, list toggles, closing panel.

import { describe, expect, it } from 'vitest';
import type { MultiScan } from '../types';
import { formatCount } from './format';
import { closingLines, recentToggleLabel, searchesToggleLabel, statCards } from './resultsText';

const scan = (t: Partial<MultiScan>): MultiScan => ({
  browsers: [],
  total_history: 0,
  total_cookies: 0,
  total_third_party: 0,
  total_passwords: 0,
  total_autofill: 0,
  installed_count: 0,
  ...t,
});
const trackers = (n: number) => Array.from({ length: n }, (_, i) => ({ host: `t${i}.com`, cookie_count: 1, site: `t${i}.com` }));

describe('statCards', () => {
  it('labels, delays and captions of a busy scan', () => {
    const cards = statCards(
      scan({ total_history: 5001, total_third_party: 101, total_cookies: 900, total_passwords: 3, total_autofill: 7 }),
      { historyYears: 2.2, trackers: trackers(4) },
    );
    expect(cards.map((c) => [c.delay, c.label, c.value, c.tone])).toEqual([
      [120, 'Pages in your history', 5001, 'danger'],
      [180, 'Tracking cookies', 101, 'danger'],
      [240, 'Cookies total', 900, 'default'],
      [300, 'Saved passwords', 3, 'danger'],
      [360, 'Form-data entries', 7, 'warn'],
      [420, 'Tracker companies', 4, 'danger'],
    ]);
    expect(cards.map((c) => c.caption)).toEqual([
      'going back 2.2 years',
      'from 4 known tracker companies',
      'across your browsers and sites',
      'stored by your browsers — visible to anyone with access to this computer',
      "names, emails, addresses, queries you've ever typed",
      'profiling you across sites',
    ]);
  });

  it.each([
    // [history, years, third party, passwords, autofill, trackers] → tones and the two captions that vary
    [5000, 1, 100, 0, 0, 3, ['default', 'default', 'default', 'default', 'default', 'default'], 'going back 1 year', 'no browser-stored passwords detected'],
    [10, 0, 0, 0, 1, 0, ['default', 'default', 'default', 'default', 'warn', 'default'], 'across your browsers', 'no browser-stored passwords detected'],
  ])('at the thresholds: history %d, %d years', (history, years, third, passwords, autofill, n, tones, historyCaption, passwordCaption) => {
    const cards = statCards(
      scan({ total_history: history, total_third_party: third, total_passwords: passwords, total_autofill: autofill }),
      { historyYears: years, trackers: trackers(n) },
    );
    expect(cards.map((c) => c.tone)).toEqual(tones);
    expect(cards[0].caption).toBe(historyCaption);
    expect(cards[3].caption).toBe(passwordCaption);
  });
});

describe('list toggles', () => {
  it.each([
    [8, false, null],
    [9, false, 'Show 1 more ▾'],
    [20, false, 'Show 12 more ▾'],
    [50, false, 'Show 20 more ▾'],
    [50, true, 'Show less ▴'],
  ])('recent browsing with %d entries, unfolded %s → %s', (n, on, label) => {
    expect(recentToggleLabel(n, on)).toBe(label);
  });

  it.each([
    [0, false, null],
    [8, false, null],
    [9, false, 'Reveal 1 more recent search'],
    [10, false, 'Reveal 2 more recent searches'],
    [58, false, 'Reveal 50 more recent searches'],
    [9, true, 'Show fewer'],
  ])('searches: %d, unfolded %s → %s', (n, on, label) => {
    expect(searchesToggleLabel(n, on)).toBe(label);
  });
});

describe('closingLines', () => {
  it('counts each kind of trace, with the fixed hidden caches last', () => {
    const lines = closingLines(scan({ total_history: 12345, total_cookies: 200, total_third_party: 40, total_passwords: 2 }), {
      cookieSites: 1500,
      trackers: trackers(6),
    });
    expect(lines).toEqual([
      { figure: formatCount(12345), text: 'sites you visited — every one cataloged on this hard drive' },
      { figure: '200', text: `cookies still active across ${formatCount(1500)} sites` },
      { figure: '40', text: 'tracker cookies from 6 advertising companies profiling you' },
      { figure: '2', text: 'browser-saved passwords visible to anyone with 30 seconds at your keyboard' },
      { figure: '41+', text: 'hidden caches your browser’s “Clear History” can’t reach — DNS, autocomplete, registry, thumbnails' },
    ]);
  });
});
