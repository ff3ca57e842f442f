// The full scan as one sequence: paint the scan screen, wait for the progress
// subscription, run the four scans side by side for at least 1200 ms, pause
// 700 ms on the finishing state, then ask for the privacy score. The bridge,
// frames and timers come in from outside so the timing can be tested.

import type { AiHistoryScan, AiPromptScan, ClassificationResult, CommandArgs, CommandName, CommandResults, MultiScan } from '../types';

export const MIN_SCAN_MS = 1200;
export const FINISH_PAUSE_MS = 700;
export const TOP_N = 8;

export interface FullScanResult {
  scan: MultiScan;
  score: number;
  urlClassification: ClassificationResult | null;
  aiHistory: AiHistoryScan | null;
  aiPrompts: AiPromptScan | null;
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

function describe(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

/** A scan whose failure only leaves its section out. */
async function optional<T>(promise: Promise<T>): Promise<T | null> {
  try {
    return (await promise) ?? null;
  } catch {
    return null;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export async function runFullScan(deps: ScanFlowDeps): Promise<FullScanResult> {
  await deps.nextFrame();
  await deps.nextFrame();
  await deps.progressReady().catch(() => {});

  // All five settle before we go on, so a failed inventory never leaves the
  // other scans still reporting into the next run.
  const [browsers, urlClassification, aiHistory, aiPrompts] = await Promise.all([
    deps.call('scan_browsers').then(
      (value) => ({ ok: true as const, value }),
      (err: unknown) => ({ ok: false as const, err }),
    ),
    optional(deps.call('classify_history', { topN: TOP_N })),
    optional(deps.call('scan_ai_history')),
    optional(deps.call('classify_ai_prompts', { topN: TOP_N })),
    deps.sleep(MIN_SCAN_MS),
  ]);
  if (!browsers.ok) throw new ScanFailure('scan_browsers', describe(browsers.err));
  if (!isRecord(browsers.value)) throw new ScanFailure('scan_browsers', 'the browser inventory came back empty');
  const scan = browsers.value;

  deps.onParallelDone();
  await deps.sleep(FINISH_PAUSE_MS);

  let score: unknown;
  try {
    score = await deps.call('privacy_score', { scan });
  } catch (err) {
    throw new ScanFailure('privacy_score', describe(err));
  }
  if (typeof score !== 'number' || !Number.isFinite(score)) {
    throw new ScanFailure('privacy_score', 'no score came back');
  }
  return { scan, score, urlClassification, aiHistory, aiPrompts };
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
