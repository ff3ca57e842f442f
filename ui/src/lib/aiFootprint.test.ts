// The AI footprint rules: cleared-path shortening, the directory count text,
// storage lookup, the cache panel's choice, and the one-at-a-time clear run.

import { describe, expect, it, vi } from 'vitest';
import type { AiHistoryScan, ClearAiCachesResult } from '../types';
import {
  cacheDirectoriesText,
  clearPanel,
  ESTIMATE_PENDING,
  estimateFrom,
  hasCacheToClear,
  type CacheEstimate,
  createClearRunner,
  installedTools,
  shortenClearedPath,
  showsFootprint,
  storageOf,
} from './aiFootprint';

describe('shortenClearedPath', () => {
  it.each([
    ['/Users/sam/Library/Caches/Claude', '~/Library/Caches/Claude'],
    ['/Users/jo.doe/Library/Caches/com.openai.chat', '~/Library/Caches/com.openai.chat'],
    ['/private/var/folders/zz/abc123_xyz/C/com.openai.chat', '/var/.../C/com.openai.chat'],
    ['/private/var/folders/zz/abc123_xyz/C', '/var/.../C'],
    // Only a leading home or per-user folder is shortened.
    ['/Users/sam', '/Users/sam'],
    ['/Users//Library', '/Users//Library'],
    ['/private/var/folders/zz', '/private/var/folders/zz'],
    ['/Volumes/Users/sam/Library', '/Volumes/Users/sam/Library'],
    ['/home/sam/Library/Caches/Cursor', '/home/sam/Library/Caches/Cursor'],
    ['/tmp/Users/sam/x', '/tmp/Users/sam/x'],
    ['', ''],
  ])('%s → %s', (path, shown) => expect(shortenClearedPath(path)).toBe(shown));
});

describe('cacheDirectoriesText', () => {
  it.each([
    [1, '1 cache directory'],
    [2, '2 cache directories'],
    [3, '3 cache directories'],
    [11, '11 cache directories'],
  ])('%i → %s', (n, text) => expect(cacheDirectoriesText(n)).toBe(text));
});

describe('storageOf', () => {
  it.each([
    ['a local tool', { keeps: 'local', cloud: null }, 'local', null],
    ['a cache of a cloud service', { keeps: 'cloud-cache', cloud: { host: 'claude.ai', url: 'https://claude.ai/recents' } }, 'cloud-cache', 'https://claude.ai/recents'],
    ['an encrypted store', { keeps: 'encrypted', cloud: null }, 'encrypted', null],
    ['a row from an older back end', {}, 'local', null],
    ['an unknown kind of storage', { keeps: 'toString', cloud: null }, 'local', null],
    ['a page that is not https', { keeps: 'cloud-only', cloud: { host: 'x', url: 'javascript:alert(1)' } }, 'cloud-only', null],
  ] as const)('%s', (_name, row, storage, url) => {
    const entry = storageOf(row);
    expect(entry.storage).toBe(storage);
    expect(entry.cloud?.url ?? null).toBe(url);
  });
});

describe('clearPanel', () => {
  const result: ClearAiCachesResult = { bytes_freed: 0, files_deleted: 0, dirs_cleared: 0, paths_cleared: [] };
  const known = (bytes: number): CacheEstimate => ({ status: 'known', bytes });
  const failed: CacheEstimate = { status: 'failed', error: 'estimate task failed: x' };
  it.each([
    ['estimate not known yet: the button waits for it', ESTIMATE_PENDING, null, 'measuring'],
    ['a failed estimate is not "All clean"', failed, null, 'unmeasured'],
    ['0 bytes', known(0), null, 'clean'],
    ['1023 bytes', known(1023), null, 'clean'],
    ['1024 bytes', known(1024), null, 'button'],
    ['a clear result, whatever the estimate', known(5_000_000), result, 'done'],
    ['a clear result while the size is measured again', ESTIMATE_PENDING, result, 'done'],
  ] as const)('%s', (_name, estimate, clearResult, panel) => expect(clearPanel(estimate, clearResult)).toBe(panel));

  it.each([
    [4096, { status: 'known', bytes: 4096 }],
    [0, { status: 'known', bytes: 0 }],
    [null, { status: 'failed', error: 'the size came back unreadable' }],
    [-1, { status: 'failed', error: 'the size came back unreadable' }],
    ['12', { status: 'failed', error: 'the size came back unreadable' }],
  ])('reads the estimate answer %j', (answer, estimate) => {
    expect(estimateFrom(answer)).toEqual(estimate);
    expect(hasCacheToClear(estimateFrom(answer))).toBe(answer === 4096);
  });
});

describe('showsFootprint and installedTools', () => {
  const tool = (key: string, installed: boolean) => ({
    key,
    label: key,
    icon: '🤖',
    installed,
    data_path: null,
    disk_bytes: 0,
    conversation_count: 0,
    last_active_unix: null,
    notes: [],
  });
  const scan = (installed_count: number): AiHistoryScan => ({
    tools: [tool('cursor', true), tool('chatgpt', false), tool('claude_code', true)],
    total_disk_bytes: 0,
    total_conversations: 0,
    installed_count,
  });

  it('draws nothing without a scan or without an installed tool', () => {
    expect(showsFootprint(null)).toBe(false);
    expect(showsFootprint(scan(0))).toBe(false);
    expect(showsFootprint(scan(2))).toBe(true);
  });

  it('lists installed tools in the order received', () => {
    expect(installedTools(scan(2)).map((t) => t.key)).toEqual(['cursor', 'claude_code']);
  });
});

describe('createClearRunner', () => {
  const freed: ClearAiCachesResult = { bytes_freed: 2048, files_deleted: 3, dirs_cleared: 1, paths_cleared: ['/Users/sam/Library/Caches/Claude'] };

  it('lets one clear through while another is under way', async () => {
    let finish!: (r: ClearAiCachesResult) => void;
    const call = vi.fn(() => new Promise<ClearAiCachesResult>((r) => (finish = r)));
    const runner = createClearRunner(call, vi.fn());
    const first = runner.run();
    expect(runner.running).toBe(true);
    await expect(runner.run()).resolves.toEqual({ status: 'skipped' });
    finish(freed);
    await expect(first).resolves.toEqual({ status: 'cleared', result: freed });
    expect(call).toHaveBeenCalledTimes(1);
    expect(runner.running).toBe(false);
  });

  it('logs a failure as "clear_ai_caches failed:" and can run again afterwards', async () => {
    const log = vi.fn();
    const call = vi.fn<() => Promise<ClearAiCachesResult>>().mockRejectedValueOnce('clear task failed: boom').mockResolvedValueOnce(freed);
    const runner = createClearRunner(call, log);
    await expect(runner.run()).resolves.toEqual({ status: 'failed', error: 'clear task failed: boom' });
    expect(log).toHaveBeenCalledWith('clear_ai_caches failed:', 'clear task failed: boom');
    expect(runner.running).toBe(false);
    await expect(runner.run()).resolves.toEqual({ status: 'cleared', result: freed });
  });
});
