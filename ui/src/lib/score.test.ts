// Score card arithmetic: animation, bands, bars and gauge geometry.

import { describe, expect, it } from 'vitest';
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
    expect(scoreBand(12).subtitle).toBe('Your data is exposed RIGHT NOW. Anyone with 30 seconds at your computer can see all of this.');
  });
});

describe('scoreBars', () => {
  it.each([
    [0, [40, 20, 20, 6]],
    [25, [30, 15, 15, 6]],
    [49, [40 - 19.6, 20 - 9.8, 20 - 9.8, 6]],
    [50, [20, 10, 10, 0]],
    [100, [0, 0, 0, 0]],
  ])('v %d → weights %o', (v, weights) => {
    const bars = scoreBars(v);
    expect(bars.map((b) => b.label)).toEqual(['History', 'Cookies', 'Trackers', 'Logins']);
    expect(bars.map((b) => b.max)).toEqual([40, 20, 20, 6]);
    bars.forEach((b, i) => expect(b.weight).toBeCloseTo(weights[i], 9));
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
