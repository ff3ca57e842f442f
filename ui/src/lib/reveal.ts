// Rules shared by the two sections that keep sensitive text blurred until the
// user reveals it row by row.

import type { AiPrompt } from '../types';

/** The prompt scan's category for the summary of an encrypted on-disk cache. */
export const DEVICE_CACHE_CATEGORY = 'DEVICE CACHE';

/** A device-cache item holds no typed text, so it is always shown in clear. */
export function isDeviceCacheItem(prompt: Pick<AiPrompt, 'category'>): boolean {
  return prompt.category === DEVICE_CACHE_CATEGORY;
}

/**
 * A prompt as shown: text pulled out of a JSON or form record can keep the
 * separator that followed it (a trailing ","), which is not part of what the
 * user typed.
 */
export function promptDisplayText(prompt: string): string {
  return prompt.replace(/[\s,]+$/u, '');
}

/** The set with row i added, or removed when it was there. */
export function toggleRevealed(revealed: ReadonlySet<number>, i: number): Set<number> {
  const next = new Set(revealed);
  if (next.has(i)) next.delete(i);
  else next.add(i);
  return next;
}

/** Characters of an address and a page title shown before they are cut. */
export const FLAGGED_URL_CHARS = 110;
export const FLAGGED_TITLE_CHARS = 80;

/** How many count chips each footer shows. */
export const HISTORY_CATEGORY_CHIPS = 8;
export const PROMPT_SOURCE_CHIPS = 6;
export const PROMPT_CATEGORY_CHIPS = 10;
