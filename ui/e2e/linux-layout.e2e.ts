// The page on a Linux-shaped home (`CLEARWARDEN_LAYOUT=linux`): every
// sentence names only what this layout has. The AI cache dialog lists the
// back end's folders and kinds, no macOS folder or feature; the prompt
// section names no desktop app that is not installed; axe finds nothing.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { shortenClearedPath } from '../src/lib/aiFootprint';
import type { AiHistoryScan, ClearAiCachesResult } from '../src/types';
import { artifactPath, launchBrowser, settled, startServer, UNKEPT_CLAIMS, unavailableReason, useMock, type Server } from './harness';
import { axeProblems } from './screens';

const reason = useMock ? 'the Linux layout needs the real server' : unavailableReason();
if (reason) console.warn(`Linux layout browser tests skipped: ${reason}`);

/** Words that describe a Mac and nothing on this layout. */
const MAC_ONLY = /Apple|macOS|NSCache|\/private\/var|Kingfisher|Sparkle|Keychain|Application Support|Containers|Library\/|\.app\b|OS temp folders/;

describe.skipIf(reason !== null)('the page on a Linux home', () => {
  let server: Server;
  let browser: Browser;

  beforeAll(async () => {
    server = await startServer({ layout: 'linux' });
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  async function scanned(page: Page): Promise<AiHistoryScan> {
    const ai = page.waitForResponse((r) => r.url().includes('/api/call/scan_ai_history'));
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    const scan = (await (await ai).json()).value as AiHistoryScan;
    await page.getByText('Here’s what we found.').waitFor({ timeout: 45_000 });
    return scan;
  }

  it('names only this layout’s folders and apps, in the cache dialog too, and clears what it says', async () => {
    const context = await browser.newContext({ viewport: { width: 1180, height: 880 } });
    const page = await context.newPage();
    const origin = new URL(server.url).origin;
    await page.route('**/*', (route) => (route.request().url().startsWith(origin) ? route.fallback() : route.abort()));
    await page.goto(server.url);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await expect(page.locator('body').innerText()).resolves.not.toMatch(UNKEPT_CLAIMS);
    const ai = await scanned(page);
    expect(ai.layout).toBe('linux');
    expect(ai.cache_folders!.map((f) => f.path)).toContain(`${server.home}/.config/Cursor/Cache`);
    expect(ai.cache_folders!.every((f) => !MAC_ONLY.test(f.path))).toBe(true);

    const footprint = page.getByTestId('ai-footprint');
    await footprint.getByTestId('ai-cache-estimate').filter({ hasText: /KB/ }).first().waitFor();
    await settled(page);
    await expect(page.locator('main').innerText()).resolves.not.toMatch(MAC_ONLY);
    await expect(page.locator('body').innerText()).resolves.not.toMatch(UNKEPT_CLAIMS);
    await expect(axeProblems(page)).resolves.toEqual([]);
    // The prompt section, when it shows, names no desktop app this home lacks.
    const lede = page.locator('[data-section=ai-prompts] .classifier-lede');
    if (await lede.count()) await expect(lede.innerText()).resolves.toMatch(/^No Claude or ChatGPT desktop app here/);

    await footprint.getByRole('button', { name: /^🧹 Customize & Wipe/ }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    const text = await dialog.innerText();
    expect(text).not.toMatch(MAC_ONLY);
    // What gets cleared: each kind the back end reports, with its folders.
    for (const kind of ai.cache_kinds!) expect(text).toContain(kind);
    for (const f of ai.cache_folders!) expect(text).toContain(shortenClearedPath(f.path));
    await settled(page);
    await expect(axeProblems(page)).resolves.toEqual([]);
    await page.screenshot({ path: artifactPath('linux-cache-dialog.png') });

    const cleared = page.waitForResponse((r) => r.url().includes('/api/call/clear_ai_caches'));
    await dialog.getByRole('button', { name: /^Customize & Wipe/ }).click();
    const result = (await (await cleared).json()).value as ClearAiCachesResult;
    expect(result.paths_cleared).toEqual([`${server.home}/.config/Cursor/Cache`]);
    expect(result.bytes_freed).toBe(5000);
    // The browser row does not claim the clear empties the browsers' caches.
    await footprint.getByRole('button', { name: /Show what was deleted/ }).waitFor();
    await expect(footprint.innerText()).resolves.not.toMatch(/Cleared via cache/);
    await footprint.getByRole('button', { name: /Show what was deleted/ }).click();
    await expect(footprint.innerText()).resolves.not.toMatch(MAC_ONLY);
    await context.close();
  });
});
