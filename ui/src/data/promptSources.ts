// Where the prompt scan looks, as the prompt section names it. The browsers
// are named from the scan's own records.

/** Web hosts of the AI sites whose browser traces are searched. */
export const promptScanWebHosts: readonly string[] = [
  'claude.ai',
  'chatgpt.com',
  'gemini.google.com',
  'perplexity.ai',
  'poe.com',
  'character.ai',
  'copilot',
];
