// The one rule of what the page hides: a text is sensitive when the back end's
// judge marked its record, or when it is the text of a flagged history entry
// or prompt (whose verdict may come from a judge the inventory does not run).
// Sensitive texts stay blurred wherever they appear until the user reveals
// them; hovering never reveals anything.

import type { AiPromptScan, ClassificationResult } from '../types';
import { isDeviceCacheItem } from './reveal';

/** Texts compare without case, surrounding space or runs of spaces. */
export function normalizeText(text: string): string {
  return text.toLocaleLowerCase().replace(/\s+/gu, ' ').trim();
}

/** The texts that flagged history entries and flagged prompts put on the page. */
export class SensitiveTexts {
  private readonly texts = new Set<string>();

  constructor(texts: Iterable<string> = []) {
    for (const t of texts) {
      const n = normalizeText(t);
      if (n) this.texts.add(n);
    }
  }

  /**
   * Whether `text` is one of the flagged texts, or the search term that a
   * flagged result page's title begins with ("dui stay on your record - Google
   * Search" makes the search "DUI stay on your record" sensitive).
   */
  has(text: string): boolean {
    const n = normalizeText(text);
    if (!n) return false;
    if (this.texts.has(n)) return true;
    for (const t of this.texts) if (t.startsWith(`${n} - `) || t.startsWith(`${n} – `)) return true;
    return false;
  }
}

export function sensitiveTexts(history: ClassificationResult | null, prompts: AiPromptScan | null): SensitiveTexts {
  const texts: string[] = [];
  for (const f of history?.flagged ?? []) texts.push(f.url, f.title);
  for (const p of prompts?.flagged ?? []) if (!isDeviceCacheItem(p)) texts.push(p.prompt);
  return new SensitiveTexts(texts);
}
