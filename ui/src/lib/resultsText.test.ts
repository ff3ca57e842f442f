// Texts that depend on the figures: headline totals, list toggles, closing panel.

import { describe, expect, it } from 'vitest';
import type { AiHistoryScan, MultiScan } from '../types';
import { formatCount } from './format';
import { browsersCheckedFact, closingLines, promptAppSources, recentToggleLabel, searchesToggleLabel, statCards } from './resultsText';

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

describe('statCards', () => {
  it('labels, delays and captions of a busy scan', () => {
    const cards = statCards(
      scan({ total_history: 5001, total_third_party: 101, total_cookies: 900, total_passwords: 3, total_autofill: 7 }),
      { historyYears: 2.2, trackerCompanies: 4 },
    );
    expect(cards.map((c) => [c.delay, c.label, c.value, c.tone])).toEqual([
      [120, 'History entries', 5001, 'danger'],
      [180, 'Tracking cookies', 101, 'danger'],
      [240, 'Cookies total', 900, 'default'],
      [300, 'Saved passwords', 3, 'danger'],
      [360, 'Form-data entries', 7, 'warn'],
      [420, 'Tracker companies', 4, 'danger'],
    ]);
    expect(cards.map((c) => c.caption)).toEqual([
      'going back 2.2 years',
      'from 4 tracker companies',
      'across your browsers and sites',
      'stored by your browsers — open to anyone who can use this account',
      'names, emails, addresses and queries your browsers remember',
      'whose cookies your browsers hold',
    ]);
  });

  it.each([
    // [history, years, third party, passwords, autofill, trackers] → tones and the two captions that vary
    [5000, 1, 100, 0, 0, 3, ['default', 'default', 'default', 'default', 'default', 'default'], 'going back 1 year', 'no browser-stored passwords detected'],
    [10, 0, 0, 0, 1, 1, ['default', 'default', 'default', 'default', 'warn', 'default'], 'across your browsers', 'no browser-stored passwords detected'],
  ])('at the thresholds: history %d, %d years', (history, years, third, passwords, autofill, n, tones, historyCaption, passwordCaption) => {
    const cards = statCards(
      scan({ total_history: history, total_third_party: third, total_passwords: passwords, total_autofill: autofill }),
      { historyYears: years, trackerCompanies: n },
    );
    expect(cards.map((c) => c.tone)).toEqual(tones);
    expect(cards[1].caption).toBe(`from ${n} tracker ${n === 1 ? 'company' : 'companies'}`);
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
  it('counts each kind of trace the inventory measured, and nothing it did not', () => {
    const lines = closingLines(scan({ total_history: 12345, total_cookies: 200, total_third_party: 40, total_passwords: 2, total_autofill: 9 }), {
      cookieSites: 1500,
      trackerCompanies: 3,
    });
    expect(lines).toEqual([
      { figure: formatCount(12345), text: 'history entries — every one kept on this computer' },
      { figure: '200', text: `cookies still active across ${formatCount(1500)} sites` },
      { figure: '40', text: 'tracker cookies from 3 tracking companies' },
      { figure: '2', text: 'passwords saved by your browsers on this account' },
      { figure: '9', text: 'form entries — names, emails, addresses and searches your browsers remember' },
    ]);
    expect(closingLines(scan({}), { cookieSites: 0, trackerCompanies: 1 })[2].text).toBe('tracker cookies from 1 tracking company');
  });
});

describe('browsersCheckedFact', () => {
  it.each([
    [['Chrome', 'Microsoft Edge', 'Brave', 'Opera', 'Vivaldi', 'Safari', 'Firefox'], 5, '7', 'browsers checked', 'Chrome, Microsoft Edge, Brave, Opera, Vivaldi, Safari and Firefox — 5 of them installed here.'],
    [['Chrome', 'Firefox'], 0, '2', 'browsers checked', 'Chrome and Firefox — none of them installed here.'],
    [['Chrome'], 1, '1', 'browser checked', 'Chrome — 1 of them installed here.'],
    [[], 0, '0', 'browsers checked', 'The scan found no browser records.'],
  ])('%o with %d installed', (checked, installed, figure, title, text) => {
    expect(browsersCheckedFact(checked, installed)).toEqual({ figure, title, text });
  });
});

describe('promptAppSources', () => {
  const tools = (...installed: string[]) =>
    ['claude_desktop', 'chatgpt', 'cursor'].map((key) => ({ key, installed: installed.includes(key) })) as AiHistoryScan['tools'];
  it.each([
    ['both apps on a Mac', { layout: 'macos', tools: tools('claude_desktop', 'chatgpt') }, 'Pulled from Claude & ChatGPT desktop apps + their caches and OS temp folders, plus'],
    ['one app on Linux: no OS temp folders', { layout: 'linux', tools: tools('claude_desktop', 'cursor') }, 'Pulled from Claude desktop app + its caches, plus'],
    ['no desktop app', { layout: 'linux', tools: tools('cursor') }, 'No Claude or ChatGPT desktop app here, so pulled from'],
    ['no inventory', null, 'Pulled from the AI desktop apps’ folders and caches, plus'],
  ] as const)('%s', (_name, ai, want) => {
    expect(promptAppSources(ai)).toBe(want);
  });
});
