// What the two classifier sections say about how their entries were judged.
// Each section follows its own run: the on-device model is named only where
// that run reports using it; otherwise the section says rule-based, and, when
// the classifier status says the model cannot run here, that it is not
// available.

import type { FmClassifierStatus } from '../types';
import { formatCount } from './format';
import type { Wording } from '../data/wording';
import { wording as platformWording } from './platform';

export type ModelUse = 'used' | 'not-used' | 'unavailable';

/**
 * How a run was judged. `usedModel` is the run's own report (absent when the
 * back end does not report it, which counts as not used); `status` is the
 * classifier status when it was asked for.
 */
export function modelUse(usedModel: boolean | null | undefined, status: FmClassifierStatus | null | undefined): ModelUse {
  if (usedModel === true) return 'used';
  if (status && status.model_available === false) return 'unavailable';
  return 'not-used';
}

export type BadgeStyle = 'solid' | 'outline' | 'quiet';

/** A section's badge and its one line about the classification, with the part drawn in bold. */
export interface ClassifierWording {
  badge: string;
  badgeStyle: BadgeStyle;
  before: string;
  strong: string;
  after: string;
}

const RULE_BASED = 'RULE-BASED';

/** The flagged-history section: badge and the line under its headline. */
export function historyWording(use: ModelUse, urlsScanned: number, w: Wording = platformWording): ClassifierWording {
  const urls = formatCount(urlsScanned);
  switch (use) {
    case 'used':
      return { badge: ` ${w.modelName.toUpperCase()}`, badgeStyle: 'solid', before: 'Classified by ', strong: w.modelPhrase, after: ` from ${urls} URLs. Nothing left ${w.deviceNoun}.` };
    case 'not-used':
      return { badge: RULE_BASED, badgeStyle: 'quiet', before: 'Classified ', strong: '100% on this device', after: ` by built-in rules from ${urls} URLs.` };
    case 'unavailable':
      return { badge: RULE_BASED, badgeStyle: 'quiet', before: 'Classified ', strong: '100% on this device', after: ` from ${urls} URLs (rule-based — ${w.modelName} not available).` };
  }
}

/** The prompt section: badge and the closing sentence of its description (it follows the file count). */
export function promptWording(use: ModelUse, w: Wording = platformWording): ClassifierWording {
  switch (use) {
    case 'used':
      return { badge: ` ${w.modelName.toUpperCase()}`, badgeStyle: 'outline', before: '', strong: ` Classified by ${w.modelPhrase}`, after: ` — nothing left ${w.deviceNoun}.` };
    case 'not-used':
      return { badge: RULE_BASED, badgeStyle: 'quiet', before: '', strong: ' Classified by built-in rules', after: ` — nothing left ${w.deviceNoun}.` };
    case 'unavailable':
      return { badge: RULE_BASED, badgeStyle: 'quiet', before: '', strong: ' Classified by built-in rules', after: ` (${w.modelName} not available) — nothing left ${w.deviceNoun}.` };
  }
}
