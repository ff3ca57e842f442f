import { describe, expect, it } from 'vitest';
import { isTypedText, shownKind } from './reveal';

describe('finding kinds', () => {
  it('counts typed prompts and drafts as typed text, not titles, address-bar text or cache summaries', () => {
    const cases: [string | undefined, string, boolean][] = [
      ['typed prompt', 'Health', true],
      ['draft', 'Health', true],
      ['conversation title', 'Health', false],
      ['address-bar text', 'Health', false],
      ['cache summary', 'DEVICE CACHE', false],
      [undefined, 'Health', true], // a back end that reports no kind
      [undefined, 'DEVICE CACHE', false],
    ];
    for (const [kind, category, typed] of cases) expect(isTypedText({ kind, category }), `${kind} ${category}`).toBe(typed);
  });

  it('names the kind beside a finding unless its project already does or it is a typed prompt', () => {
    expect(shownKind({ kind: 'draft', project: null })).toBe('draft');
    expect(shownKind({ kind: 'conversation title', project: null })).toBe('conversation title');
    expect(shownKind({ kind: 'conversation title', project: 'Web conversation title' })).toBeNull();
    expect(shownKind({ kind: 'typed prompt', project: null })).toBeNull();
    expect(shownKind({ kind: 'cache summary', project: 'Encrypted on-disk cache' })).toBeNull();
    expect(shownKind({ project: null })).toBeNull();
  });
});
