// The privacy-score bands: from which shown value each applies, its words and
// the colour it is drawn in.

export type BandTone = 'brand' | 'warn' | 'fg' | 'success';

export interface ScoreBand {
  /** Lowest value of the band. */
  from: number;
  text: string;
  tone: BandTone;
  subtitle: string;
}

/** Highest band first. */
export const SCORE_BANDS: readonly ScoreBand[] = [
  { from: 85, text: 'Strong', tone: 'success', subtitle: 'Very little stored data. Keep it that way with auto-clean.' },
  { from: 70, text: 'OK', tone: 'fg', subtitle: 'Modest exposure. Routine cleanup recommended.' },
  { from: 50, text: 'Weak', tone: 'warn', subtitle: 'Some traces are stacking up. Worth cleaning before they grow.' },
  { from: 30, text: 'Poor', tone: 'brand', subtitle: "You're leaking a lot of identifiable data across multiple browsers." },
  {
    from: -Infinity,
    text: 'Critical Exposure',
    tone: 'brand',
    subtitle: 'Your data is exposed RIGHT NOW. Anyone with 30 seconds at your computer can see all of this.',
  },
];
