// The score card's arithmetic: the animated value, its band, the four bar
// weights and the gauge geometry.

import { SCORE_BANDS, type ScoreBand } from '../data/scoreBands';

/** Time the shown value takes to move from 100 to the score. */
export const SCORE_ANIMATION_MS = 1600;

/** The shown value at progress p (0…1): from 100 to the score with a cubic ease-out. */
export function animatedScore(score: number, p: number): number {
  const t = Math.min(1, Math.max(0, p));
  return Math.round(100 + (score - 100) * (1 - (1 - t) ** 3));
}

export const isCritical = (v: number): boolean => v < 30;
export const isPoor = (v: number): boolean => v < 50;

export function scoreBand(v: number): ScoreBand {
  return SCORE_BANDS.find((band) => v >= band.from) ?? SCORE_BANDS[SCORE_BANDS.length - 1];
}

export interface ScoreBarData {
  label: string;
  weight: number;
  max: number;
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

/** The four bars under the gauge; their fill follows from the shown value alone. */
export function scoreBars(v: number): ScoreBarData[] {
  const cookies = clamp(20 - 0.2 * v, 0, 20);
  return [
    { label: 'History', weight: clamp(40 - 0.4 * v, 0, 40), max: 40 },
    { label: 'Cookies', weight: cookies, max: 20 },
    { label: 'Trackers', weight: cookies, max: 20 },
    { label: 'Logins', weight: isPoor(v) ? 6 : 0, max: 6 },
  ];
}

export const GAUGE_SIZE = 220;
export const GAUGE_CENTRE = 110;
export const GAUGE_RADIUS = 88;
export const GAUGE_CIRCUMFERENCE = 2 * Math.PI * GAUGE_RADIUS;

/** Dash offset of the value arc: the part of the ring left empty. */
export function arcOffset(v: number): number {
  return GAUGE_CIRCUMFERENCE * (1 - clamp(v, 0, 100) / 100);
}

/** Angle of the knob in degrees, −90° at the top, clockwise. */
export function knobAngle(v: number): number {
  return -90 + (360 * clamp(v, 0, 100)) / 100;
}

/** Where the knob sits on the ring. */
export function knobPosition(v: number): { x: number; y: number } {
  const theta = (knobAngle(v) * Math.PI) / 180;
  return { x: GAUGE_CENTRE + GAUGE_RADIUS * Math.cos(theta), y: GAUGE_CENTRE + GAUGE_RADIUS * Math.sin(theta) };
}
