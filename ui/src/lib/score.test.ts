// Score card arithmetic: animation, bands, bars and gauge geometry.

import { describe, expect, it } from 'vitest';
import type { MultiScan } from '../types';
import { animatedScore, arcOffset, GAUGE_CIRCUMFERENCE, isCritical, isPoor, knobPosition, scoreBand, scoreBars } from './score';

describe('animatedScore', () => {
  it.each([
    [34, 0, 100],
    [34, 1, 34],
    [34, 0.5, 42], // 100 − 66 × (1 − 0.5³) = 42.25
    [100, 0.3, 100],
    [0, 2, 0],
  ])('score %d at progress %d → %d', (score, p, v) => {
    expect(animatedScore(score, p)).toBe(v);
  });
});

describe('scoreBand', () => {
  it.each([
    [0, 'Critical Exposure', 'brand', true, true],
    [29, 'Critical Exposure', 'brand', true, true],
    [30, 'Poor', 'brand', false, true],
    [49, 'Poor', 'brand', false, true],
    [50, 'Weak', 'warn', false, false],
    [69, 'Weak', 'warn', false, false],
    [70, 'OK', 'fg', false, false],
    [84, 'OK', 'fg', false, false],
    [85, 'Strong', 'success', false, false],
    [100, 'Strong', 'success', false, false],
  ])('%d → %s (%s), critical %s, poor %s', (v, text, tone, critical, poor) => {
    expect(scoreBand(v)).toMatchObject({ text, tone });
    expect([isCritical(v), isPoor(v)]).toEqual([critical, poor]);
  });

  it('words the critical band as an alarm', () => {
    expect(scoreBand(12).subtitle).toBe('Your data is exposed RIGHT NOW. Anyone who can use this account can see all of this.');
  });
});

describe('scoreBars', () => {
  const browser = (years: number | null, trackers: number) =>
    ({ history_years_span: years, top_trackers: Array.from({ length: trackers }, (_, i) => ({ host: `t${i}`, cookie_count: 1, site: `t${i}` })) }) as unknown as MultiScan['browsers'][number];
  const scan = (over: Partial<MultiScan>, browsers: MultiScan['browsers'] = []): MultiScan =>
    ({ browsers, total_history: 0, total_cookies: 0, total_third_party: 0, total_passwords: 0, total_autofill: 0, installed_count: 0, ...over }) as MultiScan;

  it.each([
    ['an empty inventory', scan({}), [0, 0, 0, 0]],
    ['9 saved passwords weigh on Logins', scan({ total_passwords: 9 }), [0, 0, 0, 6]],
    ['form entries too', scan({ total_passwords: 1, total_autofill: 3 }), [0, 0, 0, 10]],
    ['history by entries and by age', scan({ total_history: 2500 }, [browser(3.5, 0), browser(0.5, 0)]), [2 + 8, 0, 0, 0]],
    ['the caps', scan({ total_history: 1e7, total_cookies: 1e6, total_third_party: 1e6 }, [browser(9, 30)]), [52, 20, 28, 0]],
    ['cookies and trackers', scan({ total_cookies: 450, total_third_party: 45 }, [browser(null, 3)]), [0, 2, 2 + 3, 0]],
  ])('%s', (_name, s, weights) => {
    const bars = scoreBars(s);
    expect(bars.map((b) => b.label)).toEqual(['History', 'Cookies', 'Trackers', 'Logins & forms']);
    expect(bars.map((b) => b.weight)).toEqual(weights);
    expect(bars.map((b) => b.max)).toEqual([52, 20, 28, 10]);
  });
});

describe('gauge', () => {
  it.each([
    [0, 110, 22, GAUGE_CIRCUMFERENCE],
    [25, 198, 110, GAUGE_CIRCUMFERENCE * 0.75],
    [50, 110, 198, GAUGE_CIRCUMFERENCE / 2],
    [100, 110, 22, 0],
  ])('v %d puts the knob at (%d, %d) with the arc offset %f', (v, x, y, offset) => {
    const knob = knobPosition(v);
    expect(knob.x).toBeCloseTo(x, 6);
    expect(knob.y).toBeCloseTo(y, 6);
    expect(arcOffset(v)).toBeCloseTo(offset, 6);
  });
});
