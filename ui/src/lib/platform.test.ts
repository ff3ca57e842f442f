// Platform detection, which picks the wording and the key cap.

import { describe, expect, it } from 'vitest';
import { detectPlatform } from './platform';
import { WORDING } from '../data/wording';

describe('detectPlatform', () => {
  it.each([
    ['macOS navigator.platform', { platform: 'MacIntel' }, 'mac'],
    ['client hints', { userAgentData: { platform: 'macOS' }, platform: '' }, 'mac'],
    ['Linux WebKitGTK', { platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15' }, 'other'],
    ['Windows', { platform: 'Win32' }, 'other'],
    ['user agent only', { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)' }, 'mac'],
    ['nothing known', {}, 'other'],
  ] as const)('%s', (_name, nav, expected) => {
    expect(detectPlatform(nav)).toBe(expected);
  });

  it('names the Mac and its model on macOS, and stays general elsewhere', () => {
    expect(WORDING.mac).toMatchObject({ deviceNoun: 'this Mac', deviceOwnerNoun: 'your Mac', modelName: 'Apple Intelligence', modelPhrase: 'Apple’s on-device language model', modifierKey: '⌘' });
    expect(WORDING.other.deviceNoun).toBe('this computer');
    expect(WORDING.other.modifierKey).toBe('Ctrl+');
  });
});
