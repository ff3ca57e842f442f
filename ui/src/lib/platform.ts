// Which platform the page runs on, read from the navigator, and the wording
// that goes with it.

import { WORDING, type PlatformKind, type Wording } from '../data/wording';

export interface NavigatorLike {
  platform?: string;
  userAgent?: string;
  userAgentData?: { platform?: string };
}

export function detectPlatform(nav: NavigatorLike | undefined): PlatformKind {
  if (!nav) return 'other';
  const hint = nav.userAgentData?.platform || nav.platform || '';
  if (hint) return /^mac/i.test(hint) ? 'mac' : 'other';
  return /Macintosh|Mac OS X/.test(nav.userAgent ?? '') ? 'mac' : 'other';
}

export const platformKind: PlatformKind = detectPlatform(
  typeof navigator === 'undefined' ? undefined : (navigator as unknown as NavigatorLike),
);

export const wording: Wording = WORDING[platformKind];
export const { deviceNoun, deviceOwnerNoun, modelName, modelPhrase, modifierKey } = wording;
