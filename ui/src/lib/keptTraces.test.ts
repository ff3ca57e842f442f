import { describe, expect, it } from 'vitest';
import { keptPerStore, keptTotal } from './keptTraces';
import type { KeptTrace } from '../types';

const trace = (store: string, profile: string, entries: number, times: Array<number | null>): KeptTrace => ({
  store,
  profile,
  file: `/p/${profile}/${store}`,
  entries,
  newest_unix: null,
  samples: times.map((t, i) => ({ text: `${profile}-${i}`, url: `https://${profile}.test/${i}`, unix_time: t })),
});

describe('keptPerStore', () => {
  it('sums a store over profiles and keeps its five newest samples', () => {
    const rows = keptPerStore([
      trace('Site icons', 'a', 10, [5, null, 1]),
      trace('Downloads', 'a', 1, [3]),
      trace('Site icons', 'b', 2, [9, 2, 7]),
    ]);
    expect(rows.map((r) => [r.store, r.entries])).toEqual([
      ['Site icons', 12],
      ['Downloads', 1],
    ]);
    expect(rows[0].samples.map((s) => s.text)).toEqual(['b-0', 'b-2', 'a-0', 'b-1', 'a-2']);
  });

  it('reads records without traces as keeping nothing', () => {
    expect(keptPerStore(undefined)).toEqual([]);
    expect(keptTotal([{}, { traces: [trace('Downloads', 'x', 4, [])] }])).toBe(4);
  });
});
