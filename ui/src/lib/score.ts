// The score card's arithmetic: the animated value, its band, the points each
// part of the inventory takes off the score and the gauge geometry.

import { SCORE_BANDS, type ScoreBand } from '../data/scoreBands';
import type { MultiScan } from '../types';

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
  /** Points this part takes off the score, worked out from the scan's figures. */
  weight: number;
  max: number;
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const share = (value: number, divisor: number, cap: number) => Math.min(Math.floor((value || 0) / divisor), cap);

/**
 * The four bars under the gauge: the points each part of the inventory takes
 * off the score, by the rules the back end scores with (one point per 1,000
 * history entries up to 40 and 4 per year of history kept past 1, 3 and 5
 * years; one per 200 cookies up to 20; one per 20 tracker cookies up to 20
 * and one per listed tracker host up to 8; 6 for any saved password and 4 for
 * any form entry). The score is 100 less their sum, never below 0.
 */
export function scoreBars(scan: MultiScan): ScoreBarData[] {
  const installed = scan.browsers ?? [];
  const years = installed.reduce((m, b) => Math.max(m, b.history_years_span ?? 0), 0);
  const age = [1, 3, 5].filter((t) => years >= t).length * 4;
  const trackerHosts = installed.reduce((n, b) => n + (b.top_trackers?.length ?? 0), 0);
  return [
    { label: 'History', weight: share(scan.total_history, 1000, 40) + age, max: 52 },
    { label: 'Cookies', weight: share(scan.total_cookies, 200, 20), max: 20 },
    { label: 'Trackers', weight: share(scan.total_third_party, 20, 20) + Math.min(trackerHosts, 8), max: 28 },
    { label: 'Logins & forms', weight: (scan.total_passwords > 0 ? 6 : 0) + (scan.total_autofill > 0 ? 4 : 0), max: 10 },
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
