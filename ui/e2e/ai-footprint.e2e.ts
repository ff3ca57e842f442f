// The AI footprint section and the erase dialog in a real browser against
// `clearwarden serve` on a fixture home whose AI apps have caches: the
// estimate, the confirmation dialog, a clear that really empties the cache
// folders (checked on disk), the "Done" box, the per-tool rows with their
// cloud pages, the failure paths, and the erase dialog's live total.

import { existsSync, lstatSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { formatBytes, formatCount } from '../src/lib/format';
import { traceCount } from '../src/lib/results';
import { previewTotal } from '../src/lib/eraseSelection';
import type { AiHistoryScan, ClassificationResult, EraseResult, MultiScan } from '../src/types';
import { addAiCaches, type AiCacheFixture } from './fixtures/ai-caches';
import { artifactPath, launchBrowser, settled, startServer, unavailableReason, useMock, type Server } from './harness';

const reason = unavailableReason();
if (reason) console.warn(`browser tests skipped: ${reason}`);

describe.skipIf(reason !== null)('AI footprint and erase dialog in the browser', () => {
  let server: Server;
  let browser: Browser;
  let caches: AiCacheFixture;

  beforeAll(async () => {
    server = await startServer();
    caches = addAiCaches(server.home);
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  interface Opened {
    page: Page;
    errors: string[];
    consoleErrors: string[];
    /** Addresses the page asked the back end to open in the default browser. */
    opened: string[];
    /** Names of the commands the page called, in order. */
    calls: string[];
    close: () => Promise<void>;
  }

  async function openPage(width = 1180, height = 880, init?: () => void): Promise<Opened> {
    const context = await browser.newContext({ viewport: { width, height } });
    if (init) await context.addInitScript(init);
    const page = await context.newPage();
    const errors: string[] = [];
    const consoleErrors: string[] = [];
    const opened: string[] = [];
    const calls: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') consoleErrors.push(m.text());
    });
    const origin = new URL(server.url).origin;
    await page.route('**/*', (route) => {
      const url = route.request().url();
      return url.startsWith(origin) || url.startsWith('data:') ? route.fallback() : route.abort();
    });
    page.on('request', (r) => {
      const m = r.url().match(/\/api\/call\/([^?]+)/);
      if (m) calls.push(decodeURIComponent(m[1]));
    });
    // Nothing is really opened: the request is answered here and remembered.
    await page.route(/\/api\/call\/plugin%3Aopener%7Copen_url\?|\/api\/call\/plugin:opener\|open_url\?/, (route) => {
      opened.push(JSON.parse(route.request().postData() ?? '{}').url);
      return route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":true,"value":null}' });
    });
    await page.goto(server.url);
    return { page, errors, consoleErrors, opened, calls, close: () => context.close() };
  }

  /**
   * Runs a scan (started from the welcome screen unless `start` does it);
   * resolves with what the back end answered.
   */
  async function scan(
    page: Page,
    start: () => Promise<void> = () => page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click(),
  ): Promise<{ browsers: MultiScan; ai: AiHistoryScan; history: ClassificationResult }> {
    const answer = (command: string) => page.waitForResponse((r) => r.url().includes(`/api/call/${command}`));
    const browsersAnswer = answer('scan_browsers');
    const aiAnswer = answer('scan_ai_history');
    const historyAnswer = answer('classify_history');
    await start();
    const browsers = (await (await browsersAnswer).json()).value as MultiScan;
    const ai = (await (await aiAnswer).json()).value as AiHistoryScan;
    const history = (await (await historyAnswer).json()).value as ClassificationResult;
    await page.getByText('Here’s what we found.').waitFor({ timeout: 45_000 });
    return { browsers, ai, history };
  }

  const section = (page: Page) => page.getByTestId('ai-footprint');
  // Shots of a tall section scroll the page; the fixed title bar would land in the middle.
  const shotStyle = '.titlebar { visibility: hidden !important; }';
  const clearButton = (page: Page) => section(page).getByRole('button', { name: /^🧹 Customize & Wipe/ });

  it('says in place when a clear fails, and measures again; a failed estimate offers no clear but a retry', async () => {
    const { page, consoleErrors, close } = await openPage(960, 720);
    await page.route('**/api/call/clear_ai_caches?*', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":false,"error":"clear task failed: injected"}' }),
    );
    const estimates = () => page.waitForRequest((r) => r.url().includes('/api/call/estimate_ai_cache_size'));
    const first = estimates();
    await scan(page);
    await first;
    await expect.poll(() => clearButton(page).isEnabled()).toBe(true);
    const again = estimates();
    await clearButton(page).click();
    await page.getByRole('button', { name: /^Customize & Wipe .* →$/ }).click();
    const failed = section(page).getByTestId('ai-clear-failed');
    await failed.waitFor();
    await expect(failed.textContent()).resolves.toContain('The clear did not finish: clear task failed: injected.');
    await again; // the size is measured again after the failed clear
    await expect.poll(() => consoleErrors.find((t) => t.startsWith('clear_ai_caches failed:'))).toContain('clear task failed: injected');
    await expect.poll(() => clearButton(page).isEnabled()).toBe(true);
    await expect(section(page).getByTestId('ai-cache-done').count()).resolves.toBe(0);
    await page.screenshot({ path: artifactPath('ai-footprint-clear-failed-960x720.png') });

    // A new scan whose estimate fails: nothing was measured, so neither "All clean" nor a clear.
    await page.route('**/api/call/estimate_ai_cache_size?*', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":false,"error":"estimate task failed: injected"}' }),
    );
    await page.getByRole('button', { name: 'Re-run scan ↻' }).click();
    await scan(page);
    const unmeasured = section(page).getByTestId('ai-cache-unmeasured');
    await unmeasured.waitFor();
    await expect(unmeasured.textContent()).resolves.toContain('estimate task failed: injected');
    await expect(section(page).locator('#aif-title').textContent()).resolves.toBe('AI cache not measured.Lose zero conversations.');
    await expect(section(page).getByTestId('ai-cache-clean').count()).resolves.toBe(0);
    await expect(clearButton(page).count()).resolves.toBe(0);
    await expect(section(page).getByText('SAFE TO CLEAR').count()).resolves.toBe(0);

    // Measuring again once the back end answers brings the clear back.
    await page.unroute('**/api/call/estimate_ai_cache_size?*');
    await unmeasured.getByRole('button', { name: 'Measure again' }).click();
    await expect.poll(() => clearButton(page).isEnabled()).toBe(true);
    await close();
  });

  it('holds the clear until the estimate arrives, so the dialog never offers to clear an unknown size', async () => {
    const { page, close } = await openPage();
    const held: Array<() => Promise<void>> = [];
    await page.route('**/api/call/estimate_ai_cache_size?*', (route) => {
      held.push(() => route.fallback());
    });
    await scan(page);
    await expect.poll(() => held.length).toBe(1);
    await expect(clearButton(page).isDisabled()).resolves.toBe(true);
    await expect(clearButton(page).textContent()).resolves.toContain('…');
    await expect(section(page).getByTestId('ai-cache-estimate').textContent()).resolves.toBe('…');
    await clearButton(page).click({ force: true });
    await expect(page.getByRole('dialog').count()).resolves.toBe(0);

    await page.unroute('**/api/call/estimate_ai_cache_size?*');
    await Promise.all(held.map((go) => go()));
    const size = formatBytes(caches.cacheBytes);
    await expect.poll(() => clearButton(page).isEnabled()).toBe(true);
    await clearButton(page).click();
    await expect(page.getByRole('dialog').textContent()).resolves.toContain(`Clear ${size}. Lose zero conversations.`);
    await close();
  });

  it('stops waiting for an estimate that never comes, and offers to measure again', async () => {
    const { page, close } = await openPage(960, 720, () => {
      (window as unknown as { __cwStepTimeoutMs: number }).__cwStepTimeoutMs = 2500; // the bound of the estimate
    });
    await page.route('**/api/call/estimate_ai_cache_size?*', () => {
      // never answered
    });
    await scan(page);
    const unmeasured = section(page).getByTestId('ai-cache-unmeasured');
    await unmeasured.waitFor({ timeout: 20_000 });
    await expect(unmeasured.textContent()).resolves.toContain('no answer within 3 s');
    await expect(clearButton(page).count()).resolves.toBe(0);
    await close();
  });

  it('says in place when a service page cannot be opened, with its address to copy', async () => {
    const { page, close } = await openPage(960, 720);
    await page.route(/\/api\/call\/plugin%3Aopener%7Copen_url\?|\/api\/call\/plugin:opener\|open_url\?/, (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":false,"error":"no default browser"}' }),
    );
    await scan(page);
    const row = section(page).locator('[data-tool=claude_desktop]');
    await row.getByRole('button', { name: 'Manage on claude.ai →' }).click();
    const note = row.getByRole('alert');
    await note.waitFor();
    await expect(note.textContent()).resolves.toContain('no default browser');
    await expect(note.getByRole('textbox', { name: 'Address of the page' }).inputValue()).resolves.toBe('https://claude.ai/recents');
    // Another button says it where that button is.
    await section(page).getByRole('button', { name: 'Delete on gemini.google.com →' }).click();
    await expect(row.getByRole('alert').count()).resolves.toBe(0);
    await expect(section(page).locator('.aif-honesty [role=alert] input').inputValue()).resolves.toBe('https://gemini.google.com/app');
    await close();
  });

  it('draws no footprint and asks for no estimate when no AI tool is installed', async () => {
    const { page, calls, close } = await openPage();
    await page.route('**/api/call/scan_ai_history?*', async (route) => {
      const answer = await (await route.fetch()).json();
      const value = answer.value as AiHistoryScan;
      value.tools = value.tools.map((t) => ({ ...t, installed: false }));
      value.installed_count = 0;
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, value }) });
    });
    await scan(page);
    await settled(page);
    await expect(section(page).count()).resolves.toBe(0);
    expect(calls).not.toContain('estimate_ai_cache_size');
    await close();
  });

  it('keeps the erase total in step with the switches, equal to the dry run the preview then lists', async () => {
    const { page, errors, close } = await openPage();
    const { browsers: s, history } = await scan(page);
    const answers: EraseResult[] = [];
    await page.route('**/api/call/erase_browser_data?*', async (route) => {
      const response = await route.fetch();
      const body = await response.json();
      if (JSON.parse(route.request().postData() ?? '{}').dryRun === true && body.ok) answers.push(body.value);
      await route.fulfill({ response });
    });
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Pick what to keep.' });
    await dialog.waitFor();
    const total = () => dialog.getByTestId('erase-total').textContent();
    // The dialog's total is the dry run's for the current switches, and the
    // preview shows that same answer.
    const exactTotal = async (changed: boolean) => {
      // A change shows the estimate until the new dry run answers.
      if (changed) await dialog.locator('[data-testid="erase-total"][data-exact="false"]').waitFor();
      await dialog.locator('[data-testid="erase-total"][data-exact="true"]').waitFor();
      return total();
    };
    const lastDryRun = () => formatCount(previewTotal(answers[answers.length - 1]));
    const kept = () => dialog.getByTestId('erase-kept').textContent();
    const flip = (label: string) => dialog.getByRole('switch', { name: label }).click();

    // The five most visited hosts over every browser start kept. The sites of
    // flagged history entries (the fixture's dating, job-hunting and health
    // pages) are never offered by name; a flagged search does not make its
    // search engine a sensitive site.
    const flaggedSites = history.flagged.filter((f) => !new URL(f.url).searchParams.has('q')).map((f) => f.host);
    expect(flaggedSites).toEqual(expect.arrayContaining(['tinder.com', 'indeed.com']));
    const sums = new Map<string, number>();
    for (const b of s.browsers) for (const t of b.top_sites) sums.set(t.host, (sums.get(t.host) ?? 0) + t.visit_count);
    // Among the busiest sites are flagged ones and a search engine with a flagged search.
    expect([...sums.keys()]).toEqual(expect.arrayContaining(['tinder.com', 'indeed.com', 'google.com']));
    const ranked = [...sums]
      .sort((a, b) => b[1] - a[1])
      .map(([h]) => h)
      .filter((h) => !flaggedSites.includes(h))
      .slice(0, 12);
    const siteButtons = dialog.locator('.erase-site');
    await expect(siteButtons.locator('.erase-site-host').allTextContents()).resolves.toEqual(ranked);
    const pressed = await siteButtons.evaluateAll((els) => els.map((e) => e.getAttribute('aria-pressed')));
    expect(pressed).toEqual(ranked.map((_h, i) => String(i < 5)));
    await expect(kept()).resolves.toBe(`${Math.min(5, ranked.length)} sites`);

    // Defaults: everything but saved logins; search history adds nothing.
    expect(await exactTotal(false)).toBe(lastDryRun());
    await settled(page);
    await page.screenshot({ path: artifactPath('erase-dialog-1180x880.png') });

    await flip('Search query history');
    expect(await exactTotal(true)).toBe(lastDryRun());
    await flip('Saved browser logins');
    expect(await exactTotal(true)).toBe(lastDryRun());
    await flip('Browser history');
    expect(await exactTotal(true)).toBe(lastDryRun());
    await flip('Tracking cookies');
    expect(await exactTotal(true)).toBe(lastDryRun());
    // A click on the row (not the switch) flips it too.
    await dialog.getByText('Form autofill', { exact: true }).click();
    expect(await exactTotal(true)).toBe(lastDryRun());
    await expect(dialog.getByRole('switch', { name: 'Form autofill' }).getAttribute('aria-checked')).resolves.toBe('false');

    // Dropping a kept site and adding it back.
    await siteButtons.nth(0).click();
    await expect(kept()).resolves.toBe(`${Math.min(5, ranked.length) - 1} sites`);
    await expect(siteButtons.nth(0).textContent()).resolves.toBe(`${ranked[0]}+ Add`);
    await siteButtons.nth(0).click();
    await expect(siteButtons.nth(0).textContent()).resolves.toBe(`${ranked[0]}✓ Keep`);

    // Confirming runs a dry run that lists each installed browser; cancelling
    // there returns to the results with nothing touched.
    await dialog.getByRole('button', { name: 'ERASE SELECTED →' }).click();
    const preview = page.getByRole('dialog', { name: 'Here is exactly what will go.' });
    await preview.waitFor();
    await expect(preview.getByTestId('preview-total').textContent()).resolves.toBe(lastDryRun());
    for (const b of s.browsers.filter((x) => x.installed && x.browser !== 'Safari')) {
      await expect(preview.locator('.erase-run-browser').filter({ hasText: b.browser }).count()).resolves.toBeGreaterThan(0);
    }
    await settled(page);
    await page.screenshot({ path: artifactPath('erase-dialog-confirmed-1180x880.png') });
    await preview.getByRole('button', { name: 'Cancel' }).click();
    await preview.waitFor({ state: 'detached' });

    // Each opening starts from the defaults; Escape and the close button cancel.
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    expect(await exactTotal(true)).toBe(lastDryRun());
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await close();
  });

  it('lays the dialogs out as bottom sheets on a narrow window', async () => {
    const { page, close } = await openPage(560, 820);
    await scan(page);
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    const sheet = page.locator('.erase-sheet');
    await sheet.waitFor();
    // The sheet has risen into place once its entrance animation is over.
    await page.waitForFunction(() => document.querySelector('.erase-sheet')?.getAnimations().every((a) => a.playState === 'finished'));
    const box = await sheet.boundingBox();
    expect(Math.round(box!.y + box!.height)).toBe(820);
    await page.screenshot({ path: artifactPath('erase-dialog-560x820.png') });
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
    await section(page).scrollIntoViewIfNeeded();
    await settled(page);
    await section(page).screenshot({ path: artifactPath('ai-footprint-560x820.png'), style: shotStyle });
    await close();
  });
  // Last: it empties the fixture's caches, which the tests above still need.
  it.skipIf(useMock)(
    'shows the estimate, clears the real cache files after confirmation, and shows what was freed',
    async () => {
      const { page, errors, opened, calls, close } = await openPage();
      const { ai } = await scan(page);
      const size = formatBytes(caches.cacheBytes);

      // The estimate arrives and names the size in the headline and on the button.
      await expect.poll(() => section(page).getByTestId('ai-cache-estimate').textContent()).toBe(size);
      await expect(clearButton(page).textContent()).resolves.toContain(size);
      await expect(section(page).textContent()).resolves.toContain(
        `Your AI tools keep ${formatBytes(ai.total_disk_bytes)} of app data on`,
      );
      await expect(section(page).textContent()).resolves.toContain(`Their cache folders hold ${size} more`);

      // One row per installed tool, in the order received, with badge and action.
      const rows = section(page).locator('.aif-tool');
      const installed = ai.tools.filter((t) => t.installed);
      await expect(rows.evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset.tool))).resolves.toEqual(
        installed.map((t) => t.key),
      );
      const claudeCode = section(page).locator('[data-tool=claude_code]');
      await expect(claudeCode.textContent()).resolves.toMatch(/LOCAL ONLY.*ⓘ Erase via main wipe/);
      const claudeApp = section(page).locator('[data-tool=claude_desktop]');
      await expect(claudeApp.textContent()).resolves.toContain('CACHE OF CLOUD');
      await claudeApp.getByRole('button', { name: 'Manage on claude.ai →' }).click();
      await section(page).locator('[data-tool=cursor]').getByRole('button', { name: 'Manage on cursor.com →' }).click();

      // The five deletion links of the Honesty band, in order.
      for (const link of await section(page).locator('.aif-links button').all()) await link.click();
      await expect.poll(() => opened.length).toBe(7);
      expect(opened).toEqual([
        'https://claude.ai/recents',
        'https://cursor.com/settings',
        'https://claude.ai/recents',
        'https://chatgpt.com/#settings/DataControls',
        'https://gemini.google.com/app',
        'https://www.perplexity.ai/library',
        'https://github.com/settings/copilot',
      ]);
      await expect(section(page).locator('.aif-links button').allTextContents()).resolves.toEqual([
        'Delete on claude.ai →',
        'Delete on chatgpt.com →',
        'Delete on gemini.google.com →',
        'Delete on perplexity.ai →',
        'Delete on github.com →',
      ]);

      await section(page).scrollIntoViewIfNeeded();
      await settled(page);
      await section(page).screenshot({ path: artifactPath('ai-footprint-1180x880.png'), style: shotStyle });

      // Escape cancels the dialog, and so does Cancel; nothing is cleared.
      const dialog = page.getByRole('dialog', { name: /Clear .* Lose zero conversations\./ });
      await clearButton(page).click();
      await dialog.waitFor();
      await expect(dialog.textContent()).resolves.toContain(`Clear ${size}. Lose zero conversations.`);
      // Only the total is measured: no share per kind is claimed.
      await expect(dialog.locator('.ccd-kind').allTextContents()).resolves.toEqual([
        '✓Apple WebKit cachesClaude.app · ChatGPT.app · etc.',
        '✓macOS NSCaches dirs/private/var/folders · auto-purges',
        '✓Image / preview thumbnailsKingfisher · Sparkle update cache',
        '✓Sentry crash & log buffersDiagnostic data · log archives',
      ]);
      await expect(dialog.locator('.ccd-guarantees li').count()).resolves.toBe(6);
      await settled(page);
      await page.screenshot({ path: artifactPath('cache-clear-dialog-1180x880.png') });
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      await clearButton(page).click();
      await dialog.getByRole('button', { name: 'Cancel' }).click();
      await dialog.waitFor({ state: 'detached' });
      expect(calls).not.toContain('clear_ai_caches');
      for (const file of caches.cacheFiles) expect(existsSync(file)).toBe(true);

      // Confirm: the files go, the folders, the link and everything outside stay.
      await clearButton(page).click();
      await dialog.getByRole('button', { name: `Customize & Wipe ${size} →` }).click();
      const done = section(page).getByTestId('ai-cache-done');
      await done.waitFor();
      await expect(done.textContent()).resolves.toBe(`Done${size}freed · ${formatCount(caches.cacheFiles.length)} files`);
      for (const file of caches.cacheFiles) expect(existsSync(file), file).toBe(false);
      for (const folder of caches.cacheFolders) expect(lstatSync(folder).isDirectory()).toBe(true);
      expect(lstatSync(caches.link).isSymbolicLink()).toBe(true);
      for (const file of caches.keptFiles) expect(existsSync(file), file).toBe(true);

      // No second clear is offered on this results screen, and the header tells what is left now.
      await expect(clearButton(page).count()).resolves.toBe(0);
      await expect.poll(() => section(page).locator('#aif-title').textContent()).toBe('Your AI cache is 0 B.Lose zero conversations.');
      await expect(section(page).getByText('SAFE TO CLEAR').count()).resolves.toBe(0);
      expect(calls.filter((c) => c === 'clear_ai_caches')).toHaveLength(1);

      // The cleared folders, collapsed at first.
      const toggle = section(page).getByRole('button', { name: /Show what was deleted/ });
      await expect(toggle.textContent()).resolves.toMatch(/^▸ Show what was deleted\s+·\s+3 cache directories✓ verified safe$/);
      await toggle.click();
      await expect(toggle.getAttribute('aria-expanded')).resolves.toBe('true');
      const listed = await section(page).locator('.aif-paths-list li').allTextContents();
      expect([...listed].sort()).toEqual([...caches.cacheFolders].sort());
      await section(page).screenshot({ path: artifactPath('ai-footprint-done-1180x880.png'), style: shotStyle });

      expect(errors).toEqual([]);
      await close();
    },
  );

  it('scans again however the outcome of an erase is left, also when the erase failed', async () => {
    const { page, errors, close } = await openPage();
    const failedProfile = {
      browser: 'Chrome',
      profile: '/fixture/Chrome/Default',
      outcome: 'failed',
      deleted: {},
      message: 'History: database or disk is full; rolled back from the backup',
    };
    const cases = [
      {
        answer: {
          ok: true,
          value: {
            dry_run: false,
            profiles: [failedProfile],
            skipped: [{ browser: 'Chrome', profile: failedProfile.profile, reason: failedProfile.message }],
            backup: '/fixture/backups/2026-12-15_11-00-00',
          },
        },
        outcome: 'Erased, except where noted.',
        leave: () => page.keyboard.press('Escape'),
      },
      {
        answer: { ok: false, error: 'erase task failed: injected' },
        outcome: 'The erase could not run.',
        leave: () => page.locator('.erase-backdrop').click({ position: { x: 4, y: 4 } }),
      },
    ];
    // The dry run reaches the back end; the erase itself is answered here.
    let answer: unknown = null;
    await page.route('**/api/call/erase_browser_data?*', (route) =>
      JSON.parse(route.request().postData() ?? '{}').dryRun === false
        ? route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) })
        : route.fallback(),
    );
    await scan(page);
    for (const c of cases) {
      answer = c.answer;
      await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
      await page.getByRole('dialog', { name: 'Pick what to keep.' }).getByRole('button', { name: 'ERASE SELECTED →' }).click();
      const preview = page.getByRole('dialog', { name: 'Here is exactly what will go.' });
      await preview.getByRole('button', { name: 'Erase now' }).click();
      const outcome = page.getByRole('dialog', { name: c.outcome });
      await outcome.waitFor();
      await scan(page, c.leave);
      await outcome.waitFor({ state: 'detached' });
    }
    expect(errors).toEqual([]);
    await close();
  });

  it('puts the focus on Cancel in the preview, goes Back to the selection and asks once more for saved passwords', async () => {
    const { page, errors, close } = await openPage();
    await scan(page);
    // The dry run answers with saved passwords and a kept site without cookies; no erase runs here.
    const dryRun = {
      dry_run: true,
      profiles: [{ browser: 'Chrome', profile: '/fixture/Chrome/Default', outcome: 'would_erase', deleted: { history: 4, saved_logins: 2 }, message: '' }],
      skipped: [],
      kept: [{ host: 'kept.test', matched: false }],
      backup: null,
    };
    await page.route('**/api/call/erase_browser_data?*', (route) =>
      JSON.parse(route.request().postData() ?? '{}').dryRun === true
        ? route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, value: dryRun }) })
        : route.abort(),
    );
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Pick what to keep.' });
    await dialog.getByRole('button', { name: 'ERASE SELECTED →' }).click();
    const preview = page.getByRole('dialog', { name: 'Here is exactly what will go.' });
    await preview.waitFor();
    await page.waitForFunction(() => document.activeElement?.textContent === 'Cancel');
    await preview.getByText('No cookies matched kept.test: nothing is kept for it.').waitFor();
    const eraseNow = preview.getByRole('button', { name: 'Erase now' });
    await expect(eraseNow.isDisabled()).resolves.toBe(true);
    await preview.getByRole('checkbox', { name: 'This also erases 2 saved passwords' }).check();
    await expect(eraseNow.isDisabled()).resolves.toBe(false);
    await preview.getByRole('button', { name: 'Back' }).click();
    await dialog.waitFor();
    // Enter on the preview's focused button leaves without erasing.
    await dialog.getByRole('button', { name: 'ERASE SELECTED →' }).click();
    await preview.waitFor();
    await page.waitForFunction(() => document.activeElement?.textContent === 'Cancel');
    await page.keyboard.press('Enter');
    await preview.waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await close();
  });

  it('lists the erase backups with Restore and Delete, and deletes only on a second click', async () => {
    const { page, errors, close } = await openPage();
    let backups = [
      { name: '2026-12-15_10-30-00', path: '/fixture/backups/2026-12-15_10-30-00', created_unix: 1765794600, size_bytes: 2048, unfinished: true, browsers: ['Chrome'] },
    ];
    const deleted: string[] = [];
    const ok = (value: unknown) => ({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, value }) });
    await page.route('**/api/call/list_erase_backups?*', (route) => route.fulfill(ok(backups)));
    await page.route('**/api/call/delete_erase_backup?*', (route) => {
      deleted.push(JSON.parse(route.request().postData() ?? '{}').name);
      backups = [];
      return route.fulfill(ok(null));
    });
    await scan(page);
    const section = page.getByRole('region', { name: 'Erase backups' });
    await section.waitFor();
    await section.getByText(/^Unfinished: this erase stopped partway/).waitFor();
    await section.getByText(/^Chrome · /).waitFor();
    await section.getByRole('button', { name: 'Delete', exact: true }).click();
    expect(deleted).toEqual([]);
    await section.getByRole('button', { name: 'Delete for good' }).click();
    await section.getByText(/^Deleted the backup of /).waitFor();
    expect(deleted).toEqual(['2026-12-15_10-30-00']);
    await expect(section.getByRole('button', { name: 'Restore' }).count()).resolves.toBe(0);
    expect(errors).toEqual([]);
    await close();
  });

  // Last: it changes the fixture home's browser files.
  it.skipIf(useMock)('erases for real after the dry run, shows the backup folder and scans again straight away', async () => {
    const { page, errors, calls, close } = await openPage();
    const before = await scan(page);
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Pick what to keep.' });
    await dialog.getByRole('button', { name: 'ERASE SELECTED →' }).click();
    const preview = page.getByRole('dialog', { name: 'Here is exactly what will go.' });
    await preview.waitFor();
    const backups = join(server.home, 'Library/Application Support/Clearwarden/backups');
    expect(existsSync(backups)).toBe(false);

    // The real erase is held back until Escape has been pressed: the dialog
    // stays while the erase runs, and shows its outcome after.
    let release = () => {};
    const held = new Promise<void>((r) => (release = r));
    let arrived = () => {};
    const reached = new Promise<void>((r) => (arrived = r));
    let erases = 0;
    await page.route('**/api/call/erase_browser_data?*', async (route) => {
      if (JSON.parse(route.request().postData() ?? '{}').dryRun === false) erases += 1;
      arrived();
      await held;
      await route.fallback();
    });
    await preview.getByRole('button', { name: 'Erase now' }).click();
    await reached;
    await page.getByRole('dialog', { name: 'Erasing…' }).waitFor();
    await page.keyboard.press('Escape');
    release();
    const done = page.getByRole('dialog', { name: /^Erased/ });
    await done.waitFor({ timeout: 45_000 });
    const made = readdirSync(backups);
    expect(made).toHaveLength(1);
    await expect(done.textContent()).resolves.toContain(`clearwarden restore ${made[0]}`);
    // Dry runs count the choice (the dialog's, perhaps the preview's); one erase ran.
    expect(calls.filter((c) => c === 'erase_browser_data').length).toBeGreaterThanOrEqual(2);
    expect(erases).toBe(1);

    // One click from the outcome to the new results, which show what is left.
    const after = await scan(page, () => done.getByRole('button', { name: 'Scan again' }).click());
    expect(after.browsers.total_history).toBeLessThan(before.browsers.total_history);
    expect(after.browsers.total_cookies).toBeLessThan(before.browsers.total_cookies);
    expect(traceCount(after.browsers)).toBeLessThan(traceCount(before.browsers));
    await expect(page.getByTestId('trace-count').textContent()).resolves.toContain(`${formatCount(traceCount(after.browsers))} traces.`);
    expect(errors).toEqual([]);
    await close();
  });
});
