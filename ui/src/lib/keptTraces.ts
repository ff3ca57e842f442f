// A browser's stores kept after clearing history, as the results page shows
// them: one row per kind of store, its entries summed over the profiles and
// its samples (newest first where the store keeps times, at most 5).

import type { KeptTrace, TraceSample } from '../types';

export const KEPT_SAMPLES_MAX = 5;

export interface KeptStore {
  store: string;
  entries: number;
  samples: TraceSample[];
}

export function keptPerStore(traces: readonly KeptTrace[] | undefined): KeptStore[] {
  const out: KeptStore[] = [];
  for (const t of traces ?? []) {
    let row = out.find((r) => r.store === t.store);
    if (!row) {
      row = { store: t.store, entries: 0, samples: [] };
      out.push(row);
    }
    row.entries += t.entries;
    row.samples.push(...t.samples);
  }
  for (const row of out) {
    row.samples = row.samples
      .map((s, i) => ({ s, i }))
      .sort((a, b) => (b.s.unix_time ?? -Infinity) - (a.s.unix_time ?? -Infinity) || a.i - b.i)
      .slice(0, KEPT_SAMPLES_MAX)
      .map(({ s }) => s);
  }
  return out;
}

/** Entries over every store of every browser given. */
export function keptTotal(browsers: ReadonlyArray<{ traces?: KeptTrace[] }>): number {
  return browsers.reduce((n, b) => n + (b.traces ?? []).reduce((m, t) => m + t.entries, 0), 0);
}
