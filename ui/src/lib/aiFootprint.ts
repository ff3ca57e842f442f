// Rules of the AI footprint section: which tools are shown, where each keeps
// its conversations, what the cache panel offers, how cleared folders are
// shortened for display, and the clear run that lets one request through.

import { UNKNOWN_TOOL_STORAGE, type ToolStorage, type ToolStorageEntry } from '../data/aiFootprint';
import type { AiHistoryScan, AiTool, ClearAiCachesResult } from '../types';

/** Caches smaller than this count as clean: there is nothing worth wiping. */
export const CLEAN_BELOW_BYTES = 1024;

/** The section is drawn only for a scan that found at least one installed tool. */
export function showsFootprint(scan: AiHistoryScan | null | undefined): scan is AiHistoryScan {
  return !!scan && (scan.installed_count ?? 0) > 0;
}

/** The tools with their installed flag set, in the order received. */
export function installedTools(scan: AiHistoryScan): AiTool[] {
  return (scan.tools ?? []).filter((t) => t.installed);
}

const STORAGES: readonly ToolStorage[] = ['local', 'cloud-cache', 'cloud-only', 'encrypted'];

/** Where a tool keeps its conversations, as its catalog row says; a row without it counts as local, with no page. */
export function storageOf(tool: Pick<AiTool, 'keeps' | 'cloud'>): ToolStorageEntry {
  const storage = STORAGES.find((s) => s === tool.keeps) ?? UNKNOWN_TOOL_STORAGE.storage;
  const cloud = tool.cloud && tool.cloud.url.startsWith('https://') ? { host: tool.cloud.host, url: tool.cloud.url } : null;
  return { storage, cloud };
}

/** The cache estimate as the section knows it: asked for, measured, or failed. */
export type CacheEstimate = { status: 'pending' } | { status: 'known'; bytes: number } | { status: 'failed'; error: string };

export const ESTIMATE_PENDING: CacheEstimate = { status: 'pending' };

/** The estimate command's answer as an estimate; anything but a byte count is a failure. */
export function estimateFrom(answer: unknown): CacheEstimate {
  return typeof answer === 'number' && Number.isFinite(answer) && answer >= 0
    ? { status: 'known', bytes: answer }
    : { status: 'failed', error: 'the size came back unreadable' };
}

/** Bytes of a measured estimate, else null. */
export function knownBytes(estimate: CacheEstimate): number | null {
  return estimate.status === 'known' ? estimate.bytes : null;
}

/** Whether the estimate says there is cache worth clearing. */
export function hasCacheToClear(estimate: CacheEstimate): boolean {
  return estimate.status === 'known' && estimate.bytes >= CLEAN_BELOW_BYTES;
}

export type ClearPanel = 'done' | 'clean' | 'measuring' | 'unmeasured' | 'button';

/**
 * What the right side of the cache panel shows: the result of a clear; "All
 * clean" for a measured estimate under 1 KB; the clear button, disabled
 * ("measuring") until the estimate arrives; or, when the estimate failed, that
 * nothing could be measured, with a way to try again. A failed estimate is not
 * "All clean": nothing was measured.
 */
export function clearPanel(estimate: CacheEstimate, clearResult: ClearAiCachesResult | null): ClearPanel {
  if (clearResult) return 'done';
  if (estimate.status === 'failed') return 'unmeasured';
  if (estimate.status === 'pending') return 'measuring';
  return estimate.bytes < CLEAN_BELOW_BYTES ? 'clean' : 'button';
}

const HOME_PREFIX = /^\/Users\/[^/]+\//;
const USER_TEMP_PREFIX = /^\/private\/var\/folders\/[^/]+\/[^/]+\//;

/**
 * A cleared cache folder as listed to the user: a leading home folder
 * (/Users/name/) becomes "~/", a leading per-user temporary folder
 * (/private/var/folders/xx/yyyy/) becomes "/var/.../".
 */
export function shortenClearedPath(path: string): string {
  if (HOME_PREFIX.test(path)) return path.replace(HOME_PREFIX, '~/');
  if (USER_TEMP_PREFIX.test(path)) return path.replace(USER_TEMP_PREFIX, '/var/.../');
  return path;
}

/** "1 cache directory", "3 cache directories". */
export function cacheDirectoriesText(n: number): string {
  return `${n} cache director${n === 1 ? 'y' : 'ies'}`;
}

export type ClearCall = () => Promise<ClearAiCachesResult>;
export type ErrorLog = (message: string, error: unknown) => void;

export type ClearOutcome =
  | { status: 'skipped' }
  | { status: 'cleared'; result: ClearAiCachesResult }
  | { status: 'failed'; error: unknown };

/**
 * One cache clear at a time: `run` calls the back end unless a clear is
 * already under way, in which case it is skipped at once. A failure is logged
 * as "clear_ai_caches failed:" with the error, so the caller can offer the
 * clear again.
 */
export function createClearRunner(call: ClearCall, log: ErrorLog) {
  let running = false;
  return {
    get running() {
      return running;
    },
    async run(): Promise<ClearOutcome> {
      if (running) return { status: 'skipped' };
      running = true;
      try {
        return { status: 'cleared', result: await call() };
      } catch (error) {
        log('clear_ai_caches failed:', error);
        return { status: 'failed', error };
      } finally {
        running = false;
      }
    },
  };
}
