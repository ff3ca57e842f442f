import { describe, expect, it } from 'vitest';
import { isTypedText, promptHeadline, shownKind } from './reveal';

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

  it('heads the section with the typed prompts, or with every trace where none was typed', () => {
    const title = { kind: 'conversation title', category: 'Health' };
    const typed = { kind: 'typed prompt', category: 'Health' };
    const cache = { kind: 'cache summary', category: 'DEVICE CACHE' };
    expect(promptHeadline([cache, title, typed, typed])).toEqual({ count: 2, typed: true });
    expect(promptHeadline([cache, title])).toEqual({ count: 2, typed: false });
  });
});
