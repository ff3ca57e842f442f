// The welcome illustration's seeded generator and the data drawn from it.

import { describe, expect, it } from 'vitest';
import { makeDigits, makeParticles, seededRandom } from './illustration';

describe('seededRandom', () => {
  it('follows r ← (r × 9301 + 49297) mod 233280', () => {
    const rand = seededRandom(13);
    const r1 = (13 * 9301 + 49297) % 233280;
    const r2 = (r1 * 9301 + 49297) % 233280;
    expect(rand()).toBe(r1 / 233280);
    expect(rand()).toBe(r2 / 233280);
  });

  it('repeats for the same seed and stays in [0, 1)', () => {
    const a = seededRandom(37);
    const b = seededRandom(37);
    for (let i = 0; i < 1000; i++) {
      const v = a();
      expect(v).toBe(b());
      expect(v).toBeGreaterThanOrEqual(0);
      expect(v).toBeLessThan(1);
    }
  });
});

describe('illustration data', () => {
  it('draws 48 digits from seed 13, six draws each, in order', () => {
    const digits = makeDigits();
    expect(digits).toHaveLength(48);
    const rand = seededRandom(13);
    const d = [rand(), rand(), rand(), rand(), rand(), rand()];
    expect(digits[0]).toEqual({
      char: d[0] > 0.5 ? '1' : '0',
      top: 12 + d[1] * 216,
      fontSize: 11 + Math.floor(d[2] * 5),
      delay: d[3] * 5,
      duration: 4.5 + d[4] * 2.5,
      opacity: 0.18 + d[5] * 0.32,
    });
    for (const digit of digits) {
      expect(digit.top).toBeGreaterThanOrEqual(12);
      expect(digit.top).toBeLessThan(228);
      expect(digit.fontSize).toBeGreaterThanOrEqual(11);
      expect(digit.fontSize).toBeLessThanOrEqual(15);
    }
    expect(makeDigits()).toEqual(digits);
  });

  it('draws 34 particles from seed 37, seven draws each, in order', () => {
    const particles = makeParticles();
    expect(particles).toHaveLength(34);
    const rand = seededRandom(37);
    // Skip the first particle's draws and check the second one.
    for (let i = 0; i < 7; i++) rand();
    const d = [rand(), rand(), rand(), rand(), rand(), rand(), rand()];
    const angle = (d[0] - 0.5) * 0.9;
    const distance = 60 + d[1] * 90;
    expect(particles[1]).toEqual({
      startX: 360 + d[2] * 30,
      startY: 80 + d[3] * 60,
      endX: Math.cos(angle) * distance,
      endY: Math.sin(angle) * distance,
      size: 1.5 + d[4] * 2,
      delay: d[5] * 9.6,
      duration: 1.4 + d[6] * 0.9,
    });
  });
});
