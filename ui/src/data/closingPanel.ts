// Fixed texts of the closing panel of the results page, including the three
// columns of plain facts about how Clearwarden works.

export interface ClosingFact {
  figure: string;
  title: string;
  text: string;
}

/** Facts about the product itself; `{device}` is replaced by the device noun. */
export const closingFacts: readonly ClosingFact[] = [
  {
    figure: '7',
    title: 'browsers read',
    text: 'Chrome, Edge, Brave, Opera, Vivaldi, Safari and Firefox, plus the local data of AI chat apps and coding assistants.',
  },
  {
    figure: '0',
    title: 'bytes sent',
    text: 'Every check runs on {device}. No account, no upload, no network request.',
  },
  {
    figure: '100%',
    title: 'read-only scan',
    text: 'Browser databases are read from private copies. Nothing is stored between runs.',
  },
];

export const closingPromises = '✓ Pick what to keep before we wipe anything  ·  ✓ Stay logged into Gmail / banking — your call';
export const closingUrge = 'Every minute that data sits there, another app catalogs it. Click before it grows.';
