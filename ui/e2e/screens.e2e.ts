// Every screen of the interface, at the two window sizes the app is used at
// (1180 × 880 and 960 × 720), against `clearwarden serve` on a rich fixture
// home: welcome, the scan waiting and finishing, a failed scan, the results
// page, the erase dialog and its notice, the cache-clear dialog and the
// install prompt. On each: nothing sticks out of its card or the window,
// Tab reaches every control with a visible ring and without sliding anything
// sideways, and all text passes the WCAG AA contrast check of axe-core.
// Full-page screenshots of each go to test-artifacts/ui/screen-*.png.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page, Route } from 'playwright-core';
import { addAiCaches } from './fixtures/ai-caches';
import { enrichHome } from './fixtures/enrich-home.mjs';
import { artifactPath, launchBrowser, openServerPage, startServer, unavailableReason, useMock, type Server } from './harness';
import { axeProblems, focusProblems, layoutProblems } from './screens';

const reason = useMock ? 'the screen walk needs the real server' : unavailableReason();
if (reason) console.warn(`screen walk skipped: ${reason}`);

/**
 * IndexedDB stores of AI web sites in Chrome's profile: the AI inventory then
 * lists "Browser-cached AI sites" with a one-line note naming them all, far
 * wider than its card.
 */
function addAiSiteStores(home: string): void {
  const idb = join(home, 'Library', 'Application Support', 'Google', 'Chrome', 'Default', 'IndexedDB');
  for (const site of ['https_claude.ai_0', 'https_chatgpt.com_0', 'https_gemini.google.com_0', 'https_www.perplexity.ai_0', 'https_chat.openai.com_0', 'https_console.anthropic.com_0']) {
    const store = join(idb, `${site}.indexeddb.leveldb`);
    mkdirSync(store, { recursive: true });
    writeFileSync(join(store, '000003.log'), Buffer.alloc(4096));
  }
}

/** Window sizes and colour schemes walked: both sizes in the light scheme, the smallest in the dark one. */
const SIZES = [
  [1180, 880, 'light'],
  [960, 720, 'light'],
  [960, 720, 'dark'],
] as const;

describe.skipIf(reason !== null)('every screen at both window sizes', () => {
  let server: Server;
  let browser: Browser;

  beforeAll(async () => {
    server = await startServer();
    enrichHome(server.home);
    addAiCaches(server.home);
    addAiSiteStores(server.home);
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  function openPage(width: number, height: number, colorScheme: 'light' | 'dark', before?: (page: Page) => Promise<unknown>) {
    // Reduced motion: every box stands where it ends up, so the walk measures the settled page.
    return openServerPage(browser, server, { width, height, colorScheme, reducedMotion: 'reduce', before });
  }

  /** Holds the calls matching `pattern` until `release` is called. */
  async function hold(page: Page, pattern: string) {
    const held: Route[] = [];
    const handler = (route: Route) => {
      held.push(route);
    };
    await page.route(pattern, handler);
    return {
      count: () => held.length,
      async release() {
        await page.unroute(pattern, handler);
        await Promise.all(held.splice(0).map((r) => r.fallback()));
      },
    };
  }

  /**
   * Runs every check on the screen showing and keeps screenshots of it: the
   * window, and for a page taller than the window the whole page in
   * window-high parts.
   */
  async function inspect(page: Page, found: Record<string, string[]>, name: string, size: string, options: { controls?: boolean } = {}) {
    await page.screenshot({ path: artifactPath(`screen-${name}-${size}.png`) });
    const { w, h, full } = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight, full: document.documentElement.scrollHeight }));
    if (!(await page.locator('[role=dialog]').count())) {
      for (let part = 1, y = h; y < full; part++, y += h) {
        // The fixed title bar would be drawn wherever the page happens to be scrolled to.
        await page.screenshot({
          path: artifactPath(`screen-${name}-${size}-part${part + 1}.png`),
          fullPage: true,
          clip: { x: 0, y, width: w, height: Math.min(h, full - y) },
          style: '.titlebar { visibility: hidden !important; }',
        });
      }
    }
    const problems = [...(await layoutProblems(page)), ...(await axeProblems(page))];
    const focus = await focusProblems(page);
    problems.push(...focus.problems);
    // A second look after the Tab walk: focus moves must not have pushed anything out.
    problems.push(...(await layoutProblems(page)).map((p) => `after Tab: ${p}`));
    if (options.controls !== false && focus.stops === 0) problems.push('no control can be reached with Tab');
    if (problems.length > 0) found[name] = [...new Set(problems)];
  }

  async function settleResults(page: Page) {
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll<HTMLElement>('.stat-card-value')].every(
          (el) => el.textContent === new Intl.NumberFormat().format(Number(el.dataset.value)),
        ) &&
        document.querySelector('[data-testid=privacy-score] .score-value')?.textContent ===
          document.querySelector<HTMLElement>('[data-testid=privacy-score]')?.dataset.score &&
        !document.querySelector('[data-testid=ai-footprint] .aif-clear[aria-busy=true]'),
      undefined,
      { timeout: 15_000 },
    );
  }

  /** The scan screen's main moving parts lie inside the window without scrolling. */
  async function scanFits(page: Page): Promise<string[]> {
    return page.evaluate(() => {
      const out: string[] = [];
      const h = window.innerHeight;
      for (const sel of ['[data-testid=scan-status]', '.progress-track', '.stage-list', '.live-log']) {
        const el = document.querySelector(sel);
        if (!el) continue;
        const r = el.getBoundingClientRect();
        if (r.bottom > h + 0.5) out.push(`${sel} ends at ${Math.round(r.bottom)} px, below the window (${h} px)`);
      }
      return out;
    });
  }

  for (const [width, height, scheme] of SIZES) {
    const size = `${width}x${height}${scheme === 'dark' ? '-dark' : ''}`;

    it(`walks welcome, scan, results and dialogs at ${width} × ${height} (${scheme})`, { timeout: 300_000 }, async () => {
      const { page, errors, close } = await openPage(width, height, scheme);
      const found: Record<string, string[]> = {};

      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
      await inspect(page, found, 'welcome', size);

      // The scan before any answer: every stage waiting.
      const all = await hold(page, '**/api/call/**');
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
      await page.locator('.stage-row').first().waitFor();
      await expect.poll(all.count).toBeGreaterThanOrEqual(4);
      await inspect(page, found, 'scan-waiting', size, { controls: false });
      const fit = await scanFits(page);

      // The scan with every scan stage done, the score not asked for yet.
      const score = await hold(page, '**/api/call/privacy_score?*');
      await all.release();
      await expect.poll(score.count, { timeout: 45_000 }).toBe(1);
      await expect(page.getByTestId('scan-status').textContent()).resolves.toBe('Finalising…');
      await expect(page.$$eval('.stage-row', (rows) => rows.map((r) => (r as HTMLElement).dataset.status))).resolves.toEqual([
        'done',
        'done',
        'done',
        'done',
        'waiting',
      ]);
      await inspect(page, found, 'scan-finishing', size, { controls: false });
      fit.push(...(await scanFits(page)));
      await score.release();

      await settleResults(page);
      // Focus went to the results' heading, and a polite live region says they arrived.
      await expect(page.evaluate(() => document.activeElement?.textContent?.trim())).resolves.toBe('Here’s what we found.');
      await expect(page.getByTestId('results-announcement').textContent()).resolves.toBe('Scan complete. The results are below.');
      await expect(page.getByTestId('results-announcement').getAttribute('aria-live')).resolves.toBe('polite');
      await inspect(page, found, 'results', size);
      // The same page with every sensitive text shown.
      await page.getByRole('switch', { name: 'Show sensitive text' }).click();
      await inspect(page, found, 'results-revealed', size);
      await page.getByRole('switch', { name: 'Show sensitive text' }).click();

      await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
      const erase = page.getByRole('dialog', { name: 'Pick what to keep.' });
      await erase.waitFor();
      // The dialog's first control has focus, not its scrolling body.
      await expect(page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).resolves.toBe('Close');
      await inspect(page, found, 'erase-dialog', size);
      await erase.getByRole('button', { name: 'ERASE SELECTED →' }).click();
      // The dry run lists what would go; cancelling there leaves everything as it was.
      const preview = page.getByRole('dialog', { name: 'Here is exactly what will go.' });
      await preview.waitFor();
      await inspect(page, found, 'erase-preview', size);
      await preview.getByRole('button', { name: 'Cancel' }).click();
      await preview.waitFor({ state: 'detached' });

      await page.getByTestId('ai-footprint').getByRole('button', { name: /^🧹 Customize & Wipe/ }).click();
      const clear = page.getByRole('dialog', { name: /^Clear / });
      await clear.waitFor();
      await expect(page.evaluate(() => document.activeElement?.textContent)).resolves.toBe('Cancel');
      await inspect(page, found, 'cache-clear-dialog', size);
      await clear.getByRole('button', { name: 'Cancel' }).click();
      await clear.waitFor({ state: 'detached' });

      // A scan that fails: the message and its way back.
      await page.route('**/api/call/scan_browsers?*', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":false,"error":"open History: database is locked"}' }),
      );
      await page.getByRole('button', { name: 'Re-run scan ↻' }).click();
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
      await page.getByRole('alert').waitFor({ timeout: 30_000 });
      await inspect(page, found, 'scan-failed', size);

      expect(found).toEqual({});
      expect(fit).toEqual([]);
      expect(errors).toEqual([]);
      await close();
    });

    it(`walks the results with failures said in place at ${width} × ${height} (${scheme})`, { timeout: 300_000 }, async () => {
      const failWith = (error: string) => (route: Route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error }) });
      const { page, errors, close } = await openPage(width, height, scheme, async (p) => {
        await p.route('**/api/call/classify_history?*', failWith('scan task failed: injected'));
        await p.route('**/api/call/estimate_ai_cache_size?*', failWith('estimate task failed: injected'));
        await p.route(/\/api\/call\/plugin%3Aopener%7Copen_url\?/, failWith('no default browser'));
      });
      const found: Record<string, string[]> = {};
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
      await page.getByTestId('left-out').waitFor({ timeout: 45_000 });
      await page.getByTestId('ai-cache-unmeasured').waitFor();
      await page.getByTestId('ai-footprint').getByRole('button', { name: 'Manage on claude.ai →' }).click();
      await page.getByTestId('ai-footprint').locator('[data-tool=claude_desktop] [role=alert]').waitFor();
      await settleResults(page);
      await inspect(page, found, 'results-failures', size);
      expect(found).toEqual({});
      expect(errors).toEqual([]);
      await close();
    });

    it(`walks the install prompt at ${width} × ${height} (${scheme})`, async () => {
      const { page, close } = await openPage(width, height, scheme, (p) =>
        p.route('**/api/call/is_running_from_dmg?*', (route) =>
          route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":true,"value":true}' }),
        ),
      );
      const found: Record<string, string[]> = {};
      await page.getByRole('dialog', { name: 'Install Clearwarden' }).waitFor();
      await inspect(page, found, 'install-prompt', size);
      expect(found).toEqual({});
      await close();
    });
  }
});
