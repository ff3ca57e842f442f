// The five stages of a full scan, in display order; keys are those of the
// back end's "scan-progress" events.

import type { StageKey } from '../types';

export interface ScanStage {
  key: StageKey;
  icon: string;
  label: string;
}

export const scanStages: readonly ScanStage[] = [
  { key: 'browsers', icon: '🌐', label: 'Browser histories' },
  { key: 'url_classify', icon: '🔍', label: 'URL sensitivity classifier' },
  { key: 'ai_history', icon: '🤖', label: 'AI conversation caches' },
  { key: 'ai_prompts', icon: '🧠', label: 'AI prompt classifier' },
  { key: 'score', icon: '📊', label: 'Privacy score' },
];

export const STAGE_KEYS: readonly StageKey[] = scanStages.map((s) => s.key);

/** How many lines the live log keeps. */
export const FEED_LENGTH = 6;
