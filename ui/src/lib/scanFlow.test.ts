// Orchestration of a full scan: order, timing and what each failure does.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FINISH_PAUSE_MS, MIN_SCAN_MS, runFullScan, ScanFailure, type CallFn } from './scanFlow';

type Answer = { after: number; value?: unknown; error?: string };

const SCAN = { browsers: [], total_history: 0, total_cookies: 0, total_third_party: 0, total_passwords: 0, total_autofill: 0, installed_count: 0 };

function harness(answers: Record<string, Answer>) {
  const log: string[] = [];
  const calls: Array<{ name: string; args: unknown; at: number }> = [];
  let frames = 0;
  let readySettled = false;
  const start = Date.now();
  const call = ((name: string, args?: unknown) => {
    calls.push({ name, args, at: Date.now() - start });
    const a = answers[name] ?? { after: 0, value: null };
    return new Promise((resolve, reject) => {
      setTimeout(() => (a.error !== undefined ? reject(a.error) : resolve(a.value as never)), a.after);
    });
  }) as CallFn;
  const deps = {
    call,
    nextFrame: () =>
      new Promise<void>((r) =>
        setTimeout(() => {
          frames += 1;
          log.push(`frame ${frames}`);
          r();
        }, 16),
      ),
    sleep: (ms: number) => new Promise<void>((r) => setTimeout(r, ms)),
    progressReady: () =>
      new Promise<void>((r) =>
        setTimeout(() => {
          readySettled = true;
          log.push('progress ready');
          r();
        }, 5),
      ),
    onParallelDone: () => log.push(`parallel done at ${Date.now() - start}`),
  };
  return { deps, log, calls, start, frames: () => frames, readySettled: () => readySettled };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('runFullScan', () => {
  it('paints two frames and waits for the subscription before calling anything, then runs four scans side by side', async () => {
    const h = harness({
      scan_browsers: { after: 100, value: SCAN },
      privacy_score: { after: 50, value: 62 },
    });
    const done = runFullScan(h.deps);
    await vi.advanceTimersByTimeAsync(32);
    expect(h.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(10);
    expect(h.log.slice(0, 3)).toEqual(['frame 1', 'frame 2', 'progress ready']);
    expect(h.calls.map((c) => c.name)).toEqual(['scan_browsers', 'classify_history', 'scan_ai_history', 'classify_ai_prompts']);
    expect(new Set(h.calls.map((c) => c.at)).size).toBe(1);
    expect(h.calls[1].args).toEqual({ topN: 8 });
    expect(h.calls[3].args).toEqual({ topN: 8 });
    await vi.runAllTimersAsync();
    const result = await done;
    expect(result.score).toBe(62);
    expect(result.scan).toBe(SCAN);
  });

  it('lasts at least 1200 ms, then pauses 700 ms before asking for the score with the inventory', async () => {
    const h = harness({ scan_browsers: { after: 10, value: SCAN }, privacy_score: { after: 0, value: 40 } });
    const done = runFullScan(h.deps);
    await vi.runAllTimersAsync();
    await done;
    const begun = h.calls[0].at;
    const parallelDone = Number(h.log.find((l) => l.startsWith('parallel done'))!.split(' at ')[1]);
    expect(parallelDone - begun).toBe(MIN_SCAN_MS);
    const score = h.calls.find((c) => c.name === 'privacy_score')!;
    expect(score.at - parallelDone).toBe(FINISH_PAUSE_MS);
    expect(score.args).toEqual({ scan: SCAN });
  });

  it('waits for the slowest scan when it takes longer than the minimum', async () => {
    const h = harness({ scan_browsers: { after: 10, value: SCAN }, classify_ai_prompts: { after: 5000, value: { flagged: [] } }, privacy_score: { after: 0, value: 40 } });
    const done = runFullScan(h.deps);
    await vi.runAllTimersAsync();
    const result = await done;
    const parallelDone = Number(h.log.find((l) => l.startsWith('parallel done'))!.split(' at ')[1]);
    expect(parallelDone - h.calls[0].at).toBe(5000);
    expect(result.aiPrompts).toEqual({ flagged: [] });
  });

  it('turns a failed classification, AI inventory or prompt scan into a missing section', async () => {
    const h = harness({
      scan_browsers: { after: 10, value: SCAN },
      classify_history: { after: 10, error: 'classify_history task failed: boom' },
      scan_ai_history: { after: 10, error: 'nope' },
      classify_ai_prompts: { after: 10, error: 'scan task failed: cancelled' },
      privacy_score: { after: 10, value: 12 },
    });
    const done = runFullScan(h.deps);
    await vi.runAllTimersAsync();
    expect(await done).toEqual({ scan: SCAN, score: 12, urlClassification: null, aiHistory: null, aiPrompts: null });
  });

  it.each([
    ['scan_browsers fails', { scan_browsers: { after: 10, error: 'denied' } }, 'scan_browsers', 'denied'],
    ['scan_browsers answers nothing', { scan_browsers: { after: 10, value: null } }, 'scan_browsers', 'the browser inventory came back empty'],
    ['privacy_score fails', { scan_browsers: { after: 10, value: SCAN }, privacy_score: { after: 10, error: 'invalid args' } }, 'privacy_score', 'invalid args'],
    ['privacy_score answers no number', { scan_browsers: { after: 10, value: SCAN }, privacy_score: { after: 10, value: null } }, 'privacy_score', 'no score came back'],
  ] as const)('ends with a ScanFailure when %s', async (_name, answers, command, detail) => {
    const h = harness(answers as Record<string, Answer>);
    const done = runFullScan(h.deps);
    const settled = done.catch((e: unknown) => e);
    await vi.runAllTimersAsync();
    const err = await settled;
    expect(err).toBeInstanceOf(ScanFailure);
    expect(err).toMatchObject({ command, detail });
  });

  it('lets the other scans finish before reporting a failed inventory', async () => {
    const h = harness({ scan_browsers: { after: 10, error: 'denied' }, classify_history: { after: 3000, value: null } });
    const done = runFullScan(h.deps).catch((e: unknown) => e);
    let settled = false;
    void done.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(2000);
    expect(settled).toBe(false);
    await vi.runAllTimersAsync();
    expect(settled).toBe(true);
    expect(h.calls.some((c) => c.name === 'privacy_score')).toBe(false);
  });
});
