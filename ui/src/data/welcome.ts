// Texts of the welcome screen that are data rather than layout: the lines
// that pass through the lens, what the scan inspects, and the three cards of
// plain statements about how Clearwarden works.

/** Lines of the kind the scan finds; one crosses the lens every 1.6 s. */
export const lensSnippets: readonly string[] = [
  'search: anxiety symptoms',
  'history: claude.ai/chat/…',
  'cookie: chase.com',
  'prompt: “my therapist said…”',
  'cache: chatgpt.com/c/…',
  'login: gmail · saved password',
];

export const aiWebsiteCaches: readonly string[] = [
  'claude.ai',
  'chatgpt.com',
  'gemini',
  'perplexity',
  'poe',
  'character.ai',
  'copilot',
];

/** A card of the "In plain words" row: a two-colour word-mark, a statement, and what it is about. */
export interface PromiseCard {
  markDark: string;
  markBrand: string;
  quote: string;
  source: string;
}

/** Statements about the product itself; `{device}` is replaced by the device noun. */
export const promiseCards: readonly PromiseCard[] = [
  {
    markDark: 'Read-',
    markBrand: 'only',
    quote:
      'Each browser database is copied to a private temporary file and read from the copy. The scan never opens the originals for writing.',
    source: 'How the scan reads',
  },
  {
    markDark: 'Off',
    markBrand: 'line',
    quote: 'No network requests, no account, no telemetry. Results live in this window and are gone when you quit.',
    source: 'What leaves {device}',
  },
  {
    markDark: 'On-',
    markBrand: 'device',
    quote:
      'Pages and prompts are sorted into sensitive categories by built-in rules, and checked by the on-device model where it is available.',
    source: 'How it classifies',
  },
];
