// The install prompt's error text: the installer's own words, or general advice.

import { describe, expect, it } from 'vitest';
import { installErrorText, INSTALL_FALLBACK_ERROR } from './install';

describe('installErrorText', () => {
  it.each([
    ['could not locate enclosing .app bundle', 'could not locate enclosing .app bundle'],
    ['ditto exited with status exit status: 1', 'ditto exited with status exit status: 1'],
    ['', INSTALL_FALLBACK_ERROR],
    [null, INSTALL_FALLBACK_ERROR],
    [{ code: 5 }, INSTALL_FALLBACK_ERROR],
    [new Error('x'), INSTALL_FALLBACK_ERROR],
  ])('%j', (error, text) => expect(installErrorText(error)).toBe(text));
});
