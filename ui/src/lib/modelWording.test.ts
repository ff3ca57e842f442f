// What each classifier section says about the model: it names the model only
// where its own run used it, and says why not otherwise.

import { describe, expect, it } from 'vitest';
import { WORDING } from '../data/wording';
import type { FmClassifierStatus } from '../types';
import { historyWording, modelUse, promptWording, type ModelUse } from './modelWording';
import { promptDisplayText } from './reveal';

const AVAILABLE: FmClassifierStatus = { sidecar_present: true, model_available: true, error: null };
const MISSING: FmClassifierStatus = { sidecar_present: false, model_available: false, error: 'sidecar binary not found' };

describe('modelUse', () => {
  it.each([
    ['the run used the model', true, null, 'used'],
    ['the run used the model, though the status probe failed later', true, MISSING, 'used'],
    ['the run did not, the model is missing', false, MISSING, 'unavailable'],
    ['the run did not, the model is there', false, AVAILABLE, 'not-used'],
    ['the run did not, status unknown', false, null, 'not-used'],
    ['the run does not report it, the model is there', undefined, AVAILABLE, 'not-used'],
    ['the run does not report it, the model is missing', undefined, MISSING, 'unavailable'],
  ] as const)('%s → %s', (_name, used, status, expected) => {
    expect(modelUse(used, status)).toBe(expected);
  });
});

describe('section wording by model use', () => {
  const w = WORDING.other;
  const line = (x: { before: string; strong: string; after: string }) => `${x.before}${x.strong}${x.after}`;
  const cases: Array<[ModelUse, string, string, string, string]> = [
    [
      'used',
      ' LOCAL AI',
      'Classified by the on-device language model from 1,234 URLs. Nothing left this computer.',
      ' LOCAL AI',
      ' Classified by the on-device language model — nothing left this computer.',
    ],
    [
      'not-used',
      'RULE-BASED',
      'Classified 100% on this device by built-in rules from 1,234 URLs.',
      'RULE-BASED',
      ' Classified by built-in rules — nothing left this computer.',
    ],
    [
      'unavailable',
      'RULE-BASED',
      'Classified 100% on this device from 1,234 URLs (rule-based — Local AI not available).',
      'RULE-BASED',
      ' Classified by built-in rules (Local AI not available) — nothing left this computer.',
    ],
  ];
  it.each(cases)('%s', (use, historyBadge, historyLine, promptBadge, promptLine) => {
    const h = historyWording(use, 1234, w);
    const p = promptWording(use, w);
    expect([h.badge, line(h)]).toEqual([historyBadge, historyLine]);
    expect([p.badge, line(p)]).toEqual([promptBadge, promptLine]);
    // Only a run that used the model may name it.
    for (const text of [h.badge, line(h), p.badge, line(p)]) {
      expect(text.includes(w.modelPhrase) || text.includes(w.modelName.toUpperCase())).toBe(use === 'used');
    }
  });
});

describe('promptDisplayText', () => {
  it.each([
    ['what should I tell my doctor,', 'what should I tell my doctor'],
    ['a list, with commas, inside', 'a list, with commas, inside'],
    ['trailing space and comma , \n', 'trailing space and comma'],
    ['', ''],
  ])('%j → %j', (raw, shown) => {
    expect(promptDisplayText(raw)).toBe(shown);
  });
});
