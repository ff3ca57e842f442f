// The full scan as one sequence: paint the scan screen, wait for the progress
// subscription, run the five scans side by side for at least 1200 ms, pause
// 700 ms on the finishing state, then ask for the privacy score. No step may
// hold the scan for good: each has a time bound, after which the browser
// inventory or the score ends the scan with a failure and any other step is
// left out of the results with its reason. The bridge, frames and timers come
// in from outside so the timing can be tested.

import type {
  AiHistoryScan,
  AiPromptScan,
  ClassificationResult,
  CommandArgs,
  CommandName,
  CommandResults,
  FmClassifierStatus,
  MultiScan,
  SecretScan,
} from '../types';

export const MIN_SCAN_MS = 1200;
export const FINISH_PAUSE_MS = 700;
export const TOP_N = 8;
/** How long any one step may take before the scan stops waiting for it. */
export const STEP_TIMEOUT_MS = 90_000;

/**
 * The bound in use: STEP_TIMEOUT_MS, unless the page was given a shorter one
 * (browser tests set `window.__cwStepTimeoutMs`).
 */
export function stepBoundMs(): number {
  const set = typeof window === 'undefined' ? undefined : (window as { __cwStepTimeoutMs?: unknown }).__cwStepTimeoutMs;
  return typeof set === 'number' && set > 0 ? set : STEP_TIMEOUT_MS;
}

/** A step whose result is not in this report, and why. */
export interface LeftOut {
  command: OptionalStep;
  reason: string;
}

export type OptionalStep = 'classify_history' | 'scan_ai_history' | 'classify_ai_prompts' | 'scan_secrets';

export interface FullScanResult {
  scan: MultiScan;
  score: number;
  urlClassification: ClassificationResult | null;
  aiHistory: AiHistoryScan | null;
  aiPrompts: AiPromptScan | null;
  /** Keys and passwords left in plain text (masked). */
  secrets: SecretScan | null;
  /** The steps that failed or did not answer in time, in call order. */
  leftOut: LeftOut[];
  /**
   * The on-device model's status, asked only when a classification did not
   * report using the model (it tells "not available" from "not used").
   */
  classifier: FmClassifierStatus | null;
}

export type CallFn = <K extends CommandName>(name: K, args?: CommandArgs[K]) => Promise<CommandResults[K]>;

export interface ScanFlowDeps {
  call: CallFn;
  nextFrame: () => Promise<void>;
  sleep: (ms: number) => Promise<void>;
  /** Settles once the progress subscription is in place (or has failed). */
  progressReady: () => Promise<void>;
  /** Called when the parallel phase has settled (the screen's "ready"). */
  onParallelDone: () => void;
  /** Bound of each step; STEP_TIMEOUT_MS unless given. */
  stepTimeoutMs?: number;
}

/** A failure that ends the scan: the browser inventory or the score could not be had. */
export class ScanFailure extends Error {
  constructor(
    readonly command: 'scan_browsers' | 'privacy_score',
    readonly detail: string,
  ) {
    super(`${command}: ${detail}`);
    this.name = 'ScanFailure';
  }
}

/** A failure as text: a command's error text as it came, or an exception's message. */
export function describeError(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

type Settled<T> = { ok: true; value: T } | { ok: false; reason: string };

/** "no answer within 90 s" */
export function noAnswerText(ms: number): string {
  return `no answer within ${Math.round(ms / 1000)} s`;
}

/** The step's answer, its failure, or "no answer" once the bound has passed. */
function bounded<T>(promise: Promise<T>, deps: ScanFlowDeps): Promise<Settled<T>> {
  const ms = deps.stepTimeoutMs ?? STEP_TIMEOUT_MS;
  return Promise.race([
    promise.then(
      (value): Settled<T> => ({ ok: true, value }),
      (err: unknown): Settled<T> => ({ ok: false, reason: describeError(err) }),
    ),
    deps.sleep(ms).then((): Settled<T> => ({ ok: false, reason: noAnswerText(ms) })),
  ]);
}

/** A step whose failure only leaves its section out; the reason is noted. */
async function optional<K extends OptionalStep>(
  command: K,
  deps: ScanFlowDeps,
  args: CommandArgs[K] | undefined,
  leftOut: Array<LeftOut & { order: number }>,
  order: number,
): Promise<CommandResults[K] | null> {
  const answer = await bounded(deps.call(command, args), deps);
  if (answer.ok) return answer.value ?? null;
  leftOut.push({ command, reason: answer.reason, order });
  return null;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export async function runFullScan(deps: ScanFlowDeps): Promise<FullScanResult> {
  await deps.nextFrame();
  await deps.nextFrame();
  await deps.progressReady().catch(() => {});

  // All five settle (or run out of time) before we go on, so a failed
  // inventory never leaves the other scans still reporting into the next run.
  const leftOut: Array<LeftOut & { order: number }> = [];
  const [browsers, urlClassification, aiHistory, aiPrompts, secrets] = await Promise.all([
    bounded(deps.call('scan_browsers'), deps),
    optional('classify_history', deps, { topN: TOP_N }, leftOut, 0),
    optional('scan_ai_history', deps, undefined, leftOut, 1),
    optional('classify_ai_prompts', deps, { topN: TOP_N }, leftOut, 2),
    optional('scan_secrets', deps, undefined, leftOut, 3),
    deps.sleep(MIN_SCAN_MS),
  ]);
  if (!browsers.ok) throw new ScanFailure('scan_browsers', browsers.reason);
  if (!isRecord(browsers.value)) throw new ScanFailure('scan_browsers', 'the browser inventory came back empty');
  const scan = browsers.value;

  deps.onParallelDone();
  // Whether the model could have run matters only where a run did not use it.
  const askStatus =
    (urlClassification !== null && urlClassification.used_foundation_models !== true) ||
    (aiPrompts !== null && aiPrompts.used_foundation_models !== true);
  const [, status] = await Promise.all([
    deps.sleep(FINISH_PAUSE_MS),
    askStatus ? bounded(deps.call('fm_classifier_status'), deps) : null,
  ]);
  const classifier = status && status.ok && isRecord(status.value) ? status.value : null;

  const score = await bounded(deps.call('privacy_score', { scan }), deps);
  if (!score.ok) throw new ScanFailure('privacy_score', score.reason);
  if (typeof score.value !== 'number' || !Number.isFinite(score.value)) {
    throw new ScanFailure('privacy_score', 'no score came back');
  }
  return {
    scan,
    score: score.value,
    urlClassification,
    aiHistory,
    aiPrompts,
    secrets,
    leftOut: leftOut.sort((a, b) => a.order - b.order).map(({ command, reason }) => ({ command, reason })),
    classifier,
  };
}

/** Resolves on the next display frame (or soon after, where frames are not drawn). */
export function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
