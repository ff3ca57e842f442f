// Fixed texts of the closing panel of the results page, including the
// columns of plain facts about how Clearwarden works (the first column, the
// browsers checked, is counted from the scan).

export interface ClosingFact {
  figure: string;
  title: string;
  text: string;
}

/** Facts about the product itself; `{device}` is replaced by the device noun. */
export const closingFacts: readonly ClosingFact[] = [
  {
    figure: '0',
    title: 'bytes sent',
    text: 'Every check runs on {device}. No account, no upload, no network request.',
  },
  {
    figure: '100%',
    title: 'read-only scan',
    text: 'Browser databases are read from private copies. Nothing the scan finds is kept after you quit.',
  },
];

export const closingPromises = '✓ Pick what to keep before we wipe anything  ·  ✓ Stay logged into Gmail / banking — your call';
export const closingUrge = 'This data grows with every day you browse. Clear what you do not need.';
