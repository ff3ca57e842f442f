// Rules shared by the two sections that keep sensitive text blurred until the
// user reveals it row by row.

import type { AiPrompt } from '../types';

/** The prompt scan's category for the summary of an encrypted on-disk cache. */
export const DEVICE_CACHE_CATEGORY = 'DEVICE CACHE';

/** A device-cache item holds no typed text, so it is always shown in clear. */
export function isDeviceCacheItem(prompt: Pick<AiPrompt, 'category'>): boolean {
  return prompt.category === DEVICE_CACHE_CATEGORY;
}

/** What the back end says a finding is (see AiPrompt.kind). */
export const KIND_TYPED_PROMPT = 'typed prompt';
export const KIND_DRAFT = 'draft';
export const KIND_CONVERSATION_TITLE = 'conversation title';

/**
 * True for text the person typed into a chat (a typed prompt or a draft), as
 * opposed to a conversation title, address-bar text or a cache summary. A
 * record without a kind counts as typed unless it is a device-cache item.
 */
export function isTypedText(prompt: Pick<AiPrompt, 'category' | 'kind'>): boolean {
  if (prompt.kind === undefined) return !isDeviceCacheItem(prompt);
  return prompt.kind === KIND_TYPED_PROMPT || prompt.kind === KIND_DRAFT;
}

/**
 * What the prompt section's heading counts: the typed prompts and drafts, or,
 * where there are none, every finding (titles and cache summaries) as traces.
 */
export function promptHeadline(flagged: readonly Pick<AiPrompt, 'category' | 'kind'>[]): { count: number; typed: boolean } {
  const typed = flagged.filter(isTypedText).length;
  return typed > 0 ? { count: typed, typed: true } : { count: flagged.length, typed: false };
}

/** The project the history's conversation titles carry, which names their kind already. */
export const CONVERSATION_TITLE_PROJECT = 'Web conversation title';

/**
 * The kind shown beside a finding; nothing for a typed prompt, a cache
 * summary or a title whose project says it is one.
 */
export function shownKind(prompt: Pick<AiPrompt, 'kind' | 'project'>): string | null {
  if (!prompt.kind || prompt.kind === KIND_TYPED_PROMPT || prompt.kind === 'cache summary') return null;
  if (prompt.kind === KIND_CONVERSATION_TITLE && prompt.project === CONVERSATION_TITLE_PROJECT) return null;
  return prompt.kind;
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
