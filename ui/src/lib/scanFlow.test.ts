// Orchestration of a full scan: order, timing and what each failure does.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FINISH_PAUSE_MS, MIN_SCAN_MS, runFullScan, ScanFailure, STEP_TIMEOUT_MS, type CallFn } from './scanFlow';

/** How a command answers: after so many ms with a value or an error, or never. */
type Answer = { after: number; value?: unknown; error?: string } | { never: true };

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
      if ('never' in a) return;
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
  it('paints two frames and waits for the subscription before calling anything, then runs five scans side by side', async () => {
    const h = harness({
      scan_browsers: { after: 100, value: SCAN },
      privacy_score: { after: 50, value: 62 },
    });
    const done = runFullScan(h.deps);
    await vi.advanceTimersByTimeAsync(32);
    expect(h.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(10);
    expect(h.log.slice(0, 3)).toEqual(['frame 1', 'frame 2', 'progress ready']);
    expect(h.calls.map((c) => c.name)).toEqual(['scan_browsers', 'classify_history', 'scan_ai_history', 'classify_ai_prompts', 'scan_secrets']);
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

  it('turns a failed classification, AI inventory, prompt scan or secret scan into a missing section', async () => {
    const h = harness({
      scan_browsers: { after: 10, value: SCAN },
      classify_history: { after: 10, error: 'classify_history task failed: boom' },
      scan_ai_history: { after: 10, error: 'nope' },
      classify_ai_prompts: { after: 10, error: 'scan task failed: cancelled' },
      scan_secrets: { after: 10, error: 'secret scan failed: gone' },
      privacy_score: { after: 10, value: 12 },
    });
    const done = runFullScan(h.deps);
    await vi.runAllTimersAsync();
    expect(await done).toEqual({
      scan: SCAN,
      score: 12,
      urlClassification: null,
      aiHistory: null,
      aiPrompts: null,
      secrets: null,
      leftOut: [
        { command: 'classify_history', reason: 'classify_history task failed: boom' },
        { command: 'scan_ai_history', reason: 'nope' },
        { command: 'classify_ai_prompts', reason: 'scan task failed: cancelled' },
        { command: 'scan_secrets', reason: 'secret scan failed: gone' },
      ],
      classifier: null,
    });
    // Nothing was classified, so there is no model wording to decide.
    expect(h.calls.some((c) => c.name === 'fm_classifier_status')).toBe(false);
  });

  it('stops waiting for a hung step after its bound: the inventory ends the scan, another step is left out', async () => {
    const hungInventory = harness({ scan_browsers: { never: true } });
    const failed = runFullScan(hungInventory.deps).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(STEP_TIMEOUT_MS - 100);
    let settled = false;
    void failed.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(50);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(await failed).toMatchObject({ command: 'scan_browsers', detail: `no answer within ${STEP_TIMEOUT_MS / 1000} s` });

    const hungAi = harness({
      scan_browsers: { after: 10, value: SCAN },
      scan_ai_history: { never: true },
      privacy_score: { after: 10, value: 70 },
    });
    const done = runFullScan({ ...hungAi.deps, stepTimeoutMs: 3000 });
    await vi.advanceTimersByTimeAsync(3100 + FINISH_PAUSE_MS);
    const result = await done;
    expect(result.aiHistory).toBeNull();
    expect(result.leftOut).toEqual([{ command: 'scan_ai_history', reason: 'no answer within 3 s' }]);

    const hungScore = harness({ scan_browsers: { after: 10, value: SCAN }, privacy_score: { never: true } });
    const noScore = runFullScan({ ...hungScore.deps, stepTimeoutMs: 2000 }).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(MIN_SCAN_MS + FINISH_PAUSE_MS + 2100);
    expect(await noScore).toMatchObject({ command: 'privacy_score', detail: 'no answer within 2 s' });
  });

  it.each([
    ['the history run used the model and no prompt scan came back', true, undefined, false],
    ['the history run did not use the model', false, undefined, true],
    ['the prompt scan does not report model use', true, 'absent', true],
    ['both runs used the model', true, true, false],
  ] as const)('asks for the classifier status only when a run did not use the model: %s', async (_n, history, prompts, asked) => {
    const status = { sidecar_present: false, model_available: false, error: 'sidecar binary not found' };
    const h = harness({
      scan_browsers: { after: 10, value: SCAN },
      classify_history: { after: 10, value: { flagged: [], total_urls_scanned: 0, category_counts: [], used_foundation_models: history } },
      classify_ai_prompts:
        prompts === undefined
          ? { after: 10, error: 'failed' }
          : { after: 10, value: { flagged: [], ...(prompts === 'absent' ? {} : { used_foundation_models: prompts }) } },
      fm_classifier_status: { after: 10, value: status },
      privacy_score: { after: 10, value: 50 },
    });
    const done = runFullScan(h.deps);
    await vi.runAllTimersAsync();
    const result = await done;
    expect(h.calls.some((c) => c.name === 'fm_classifier_status')).toBe(asked);
    expect(result.classifier).toEqual(asked ? status : null);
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
