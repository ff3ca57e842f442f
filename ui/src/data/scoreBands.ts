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
  { from: 85, text: 'Strong', tone: 'success', subtitle: 'Very little stored data. Scan again now and then to keep it that way.' },
  { from: 70, text: 'OK', tone: 'fg', subtitle: 'Modest exposure. Routine cleanup recommended.' },
  { from: 50, text: 'Weak', tone: 'warn', subtitle: 'Some traces are stacking up. Worth cleaning before they grow.' },
  { from: 30, text: 'Poor', tone: 'brand', subtitle: "Your browsers keep a lot of identifiable data." },
  {
    from: -Infinity,
    text: 'Critical Exposure',
    tone: 'brand',
    subtitle: 'Your data is exposed RIGHT NOW. Anyone who can use this account can see all of this.',
  },
];
