// Reducer of scan progress events, and the scan screen's percentage and status text.

import { describe, expect, it } from 'vitest';
import {
  initialScanProgress,
  reduceScanProgress,
  scanPercent,
  scanStatusText,
  type ScanProgressState,
  type StageState,
} from './scanProgress';
import type { ScanProgress, StageKey } from '../types';

let key = 0;
function apply(state: ScanProgressState, ...events: ScanProgress[]): ScanProgressState {
  return events.reduce((s, payload) => reduceScanProgress(s, { type: 'event', payload, key: ++key }), state);
}

function withStages(stages: Partial<Record<StageKey, StageState>>): ScanProgressState {
  const s = initialScanProgress();
  return { ...s, stageStatus: { ...s.stageStatus, ...stages } };
}

describe('reduceScanProgress: stage status only moves forward', () => {
  const cases: Array<[string, StageState, string | undefined, StageState]> = [
    ['started on waiting', 'waiting', 'started', 'active'],
    ['active on waiting', 'waiting', 'active', 'active'],
    ['done on waiting', 'waiting', 'done', 'done'],
    ['started on active', 'active', 'started', 'active'],
    ['done on active', 'active', 'done', 'done'],
    ['started on done', 'done', 'started', 'done'],
    ['active on done', 'done', 'active', 'done'],
    ['unknown status on waiting', 'waiting', 'paused', 'waiting'],
    ['no status on waiting', 'waiting', undefined, 'waiting'],
  ];
  it.each(cases)('%s', (_name, before, status, after) => {
    const state = withStages({ ai_history: before });
    const next = apply(state, { stage: 'ai_history', status });
    expect(next.stageStatus.ai_history).toBe(after);
    expect(next.stageStatus.browsers).toBe('waiting');
  });
});

describe('reduceScanProgress: events', () => {
  it('ignores an unknown stage entirely, counts and path included', () => {
    const state = initialScanProgress();
    const next = apply(state, {
      stage: 'history_sync',
      status: 'active',
      label: 'Chrome',
      path: 'History database',
      counts: { urls: 99 },
    });
    expect(next).toBe(state);
  });

  it('leaves the state object untouched when nothing changes', () => {
    const state = apply(initialScanProgress(), { stage: 'browsers', status: 'started', label: 'Browser histories', counts: { urls: 5 } });
    expect(apply(state, { stage: 'browsers', status: 'active' })).toBe(state);
    expect(apply(state, { stage: 'browsers', status: 'active', label: 'Browser histories' })).toBe(state);
    expect(apply(state, { stage: 'browsers', status: 'active', counts: { urls: 5 } })).toBe(state);
  });

  it('labels a log line with the stage key when the event has no label, and keeps an empty label empty', () => {
    let state = apply(initialScanProgress(), { stage: 'ai_history', status: 'active', path: 'App data dir' });
    expect(state.feed[0]).toMatchObject({ stage: 'ai_history', label: 'ai_history', path: 'App data dir' });
    state = apply(state, { stage: 'ai_history', status: 'active', label: '', path: 'App data dir' });
    expect(state.feed[0].label).toBe('');
    expect(state.activeLabel).toBeNull();
  });

  it('keeps the six newest log lines, newest first, each with its own key', () => {
    let state = initialScanProgress();
    for (let i = 1; i <= 8; i++) state = apply(state, { stage: 'browsers', status: 'active', label: 'Chrome', path: `store ${i}` });
    expect(state.feed.map((e) => e.path)).toEqual(['store 8', 'store 7', 'store 6', 'store 5', 'store 4', 'store 3']);
    expect(new Set(state.feed.map((e) => e.key)).size).toBe(6);
    expect(state.feed[0].key).toBeGreaterThan(state.feed[1].key);
  });

  it('adds no log line for an empty path', () => {
    const state = apply(initialScanProgress(), { stage: 'browsers', status: 'active', label: 'Chrome', path: '' });
    expect(state.feed).toEqual([]);
  });

  it('merges counters key by key, overwriting the named ones', () => {
    const state = apply(
      initialScanProgress(),
      { stage: 'browsers', status: 'active', counts: { urls: 10, cookies: 4, passwords: 0 } },
      { stage: 'ai_history', status: 'active', counts: { files: 3 } },
      { stage: 'browsers', status: 'active', counts: { urls: 25, cookies: 9 } },
    );
    expect(state.counts).toEqual({ urls: 25, cookies: 9, passwords: 0, files: 3 });
  });

  it('tracks the latest label and clears it when its stage is done', () => {
    let state = apply(initialScanProgress(), { stage: 'browsers', status: 'started', label: 'Browser histories' });
    expect(state.activeLabel).toEqual({ stage: 'browsers', text: 'Browser histories' });
    state = apply(state, { stage: 'ai_history', status: 'active', label: 'Cursor IDE', path: 'App data dir' });
    expect(state.activeLabel).toEqual({ stage: 'ai_history', text: 'Cursor IDE' });
    // A "done" of another stage keeps the label.
    state = apply(state, { stage: 'browsers', status: 'done' });
    expect(state.activeLabel).toEqual({ stage: 'ai_history', text: 'Cursor IDE' });
    state = apply(state, { stage: 'ai_history', status: 'done' });
    expect(state.activeLabel).toBeNull();
  });

  it('applies a label carried by a "done" event after clearing the old one', () => {
    let state = apply(initialScanProgress(), { stage: 'score', status: 'started', label: 'Computing privacy score' });
    state = apply(state, { stage: 'score', status: 'done', label: 'Computing privacy score' });
    expect(state.stageStatus.score).toBe('done');
    expect(state.activeLabel).toEqual({ stage: 'score', text: 'Computing privacy score' });
  });

  it('keeps the stage of an equal label announced by another stage', () => {
    let state = apply(initialScanProgress(), { stage: 'browsers', status: 'active', label: 'Chrome' });
    state = apply(state, { stage: 'url_classify', status: 'active', label: 'Chrome' });
    expect(state.activeLabel).toEqual({ stage: 'browsers', text: 'Chrome' });
  });

  it('returns to the initial state on reset', () => {
    const state = apply(initialScanProgress(), { stage: 'browsers', status: 'done', path: 'History database', counts: { urls: 1 } });
    expect(reduceScanProgress(state, { type: 'reset' })).toEqual(initialScanProgress());
  });
});

describe('scanPercent', () => {
  const cases: Array<[string, Partial<Record<StageKey, StageState>>, boolean, number]> = [
    ['nothing started', {}, false, 0],
    ['one active', { browsers: 'active' }, false, 10],
    ['two done, one active', { browsers: 'done', url_classify: 'done', ai_history: 'active' }, false, 50],
    ['four done, score waiting, ready', { browsers: 'done', url_classify: 'done', ai_history: 'done', ai_prompts: 'done' }, true, 80],
    ['all done but not ready: capped', { browsers: 'done', url_classify: 'done', ai_history: 'done', ai_prompts: 'done', score: 'done' }, false, 95],
    ['all done and ready', { browsers: 'done', url_classify: 'done', ai_history: 'done', ai_prompts: 'done', score: 'done' }, true, 100],
    ['four done, score active, not ready', { browsers: 'done', url_classify: 'done', ai_history: 'done', ai_prompts: 'done', score: 'active' }, false, 90],
  ];
  it.each(cases)('%s', (_name, stages, ready, expected) => {
    expect(scanPercent(withStages(stages).stageStatus, ready)).toBe(expected);
  });
});

describe('scanStatusText', () => {
  it.each([
    ['no active stage, not ready', {}, null, false, 'Waiting for scanner…'],
    ['no active stage, ready', { browsers: 'done' }, null, true, 'Finalising…'],
    ['active stage without label', { browsers: 'active' }, null, false, '🌐 Browser histories…'],
    ['first active stage with the latest label of another', { url_classify: 'active', ai_prompts: 'active' }, { stage: 'ai_prompts', text: 'Chrome' }, false, '🔍 URL sensitivity classifier — Chrome…'],
    // A stage's opening label is its own name: it is not repeated beside it, nor shown beside another stage.
    ['the opening label of the stage itself', { browsers: 'active' }, { stage: 'browsers', text: 'Browser histories' }, false, '🌐 Browser histories…'],
    ['the opening label of another stage', { url_classify: 'active', ai_prompts: 'active' }, { stage: 'ai_prompts', text: 'AI prompt classifier' }, false, '🔍 URL sensitivity classifier…'],
    // Between the last scan stage finishing and the scans settling there is nothing left to wait for.
    ['all scan stages done, not ready yet', { browsers: 'done', url_classify: 'done', ai_history: 'done', ai_prompts: 'done' }, null, false, 'Finalising…'],
    ['some scan stages done, none active', { browsers: 'done', url_classify: 'done' }, null, false, 'Waiting for scanner…'],
    ['active stage wins over ready', { score: 'active' }, { stage: 'score', text: 'Computing privacy score' }, true, '📊 Privacy score — Computing privacy score…'],
  ] as const)('%s', (_name, stages, activeLabel, ready, expected) => {
    const state = { ...withStages(stages as Partial<Record<StageKey, StageState>>), activeLabel: activeLabel as ScanProgressState['activeLabel'] };
    expect(scanStatusText(state, ready)).toBe(expected);
  });
});
