// Display functions: counts, sizes, ages and shortened texts.

import { describe, expect, it } from 'vitest';
import {
  countUpValue,
  formatAge,
  formatBytes,
  formatCount,
  formatRecentAge,
  formatVisitAge,
  shortenProjectPath,
  truncateText,
} from './format';

const NOW = 1_750_000_000;
const DAY = 86_400;

describe('formatCount', () => {
  it('groups digits the way the locale does', () => {
    expect(formatCount(1246)).toBe(new Intl.NumberFormat().format(1246));
    expect(formatCount(0)).toBe('0');
  });
});

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '2 KB'],
    [1024 ** 2 - 1, '1024 KB'],
    [1024 ** 2, '1 MB'],
    [52_000_000, '50 MB'],
    [1024 ** 3, '1.0 GB'],
    [5.75 * 1024 ** 3, '5.8 GB'],
  ])('%d bytes → %s', (n, expected) => {
    expect(formatBytes(n)).toBe(expected);
  });
});

describe('ages', () => {
  const cases: Array<[string, number | null, string, string, string]> = [
    // name, time, formatAge, formatVisitAge, formatRecentAge
    ['no value', null, '—', '—', '—'],
    ['zero', 0, '—', '—', '—'],
    ['ten minutes ago', NOW - 600, 'today', 'today', 'just now'],
    ['three hours ago', NOW - 3 * 3600, 'today', 'today', '3h ago'],
    ['just under a day', NOW - DAY + 1, 'today', 'today', '23h ago'],
    ['one day', NOW - DAY, 'yesterday', 'yesterday', 'yesterday'],
    ['29 days', NOW - 29 * DAY, '29d ago', '29d ago', '29d ago'],
    ['30 days', NOW - 30 * DAY, '1mo ago', '1mo ago', '1mo ago'],
    ['364 days', NOW - 364 * DAY, '12mo ago', '12mo ago', '12mo ago'],
    ['511 days', NOW - 511 * DAY, '1.4y ago', '1.4yr ago', '1.4y ago'],
    ['in the future', NOW + 3600, 'today', 'today', 'just now'],
  ];
  it.each(cases)('%s', (_name, t, age, visit, recent) => {
    expect(formatAge(t, NOW)).toBe(age);
    expect(formatVisitAge(t, NOW)).toBe(visit);
    expect(formatRecentAge(t, NOW)).toBe(recent);
  });
});

describe('truncateText', () => {
  it.each([
    ['short', 10, 'short'],
    ['exactly10!', 10, 'exactly10!'],
    ['eleven char', 10, 'eleven ch…'],
    ['🧠🧠🧠🧠', 3, '🧠🧠…'],
    ['', 3, ''],
  ])('%s cut to %d', (s, n, expected) => {
    expect(truncateText(s, n)).toBe(expected);
  });
});

describe('shortenProjectPath', () => {
  it.each([
    [null, '—'],
    [undefined, '—'],
    ['', '—'],
    ['app', 'app'],
    ['/code/app', '/code/app'],
    ['code/app/', 'code/app/'],
    ['/Users/sam/code/app', '.../code/app'],
    ['//Users//sam/x/', '.../sam/x'],
  ])('%s → %s', (p, expected) => {
    expect(shortenProjectPath(p)).toBe(expected);
  });
});

describe('countUpValue', () => {
  it.each([
    [1000, 0, 0],
    [1000, 0.5, 875],
    [1000, 1, 1000],
    [1000, 2, 1000],
    [7, 0.1, 2],
  ])('to %d at %d', (to, p, expected) => {
    expect(countUpValue(to, p)).toBe(expected);
  });
});
