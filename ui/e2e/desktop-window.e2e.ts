// How the page behaves as a desktop window: the welcome screen fits the
// window's minimum size (960 × 720) with its begin button (and the ticks
// under it) whole without scrolling; once the
// results are up every animation comes to rest, so an idle window draws
// nothing; with reduced motion asked for, nothing moves at all; in the
// system's dark colour scheme every text keeps the AA contrast.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openServerPage, settled, startServer, unavailableReason, type Server } from './harness';
import { axeProblems } from './screens';

const reason = unavailableReason();
if (reason) console.warn(`desktop window checks skipped: ${reason}`);

/** The animations running now, by name (endless ones included). */
function runningAnimations(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.playState === 'running')
      .map((a) => (a as CSSAnimation).animationName ?? 'transition'),
  );
}

describe.skipIf(reason !== null)('the page as a desktop window', () => {
  let server: Server;
  let browser: Browser;
  beforeAll(async () => {
    server = await startServer();
    browser = await launchBrowser();
  }, 60_000);
  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  it('shows the begin button whole at 960 × 720', async () => {
    const { page, close } = await openServerPage(browser, server, { width: 960, height: 720 });
    const begin = page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' });
    await begin.waitFor();
    await settled(page);
    const box = await begin.boundingBox();
    const band = await page.evaluate(() =>
      parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--titlebar-height')),
    );
    expect(box).not.toBeNull();
    expect(box!.y).toBeGreaterThanOrEqual(band);
    expect(box!.y + box!.height).toBeLessThanOrEqual(720);
    // The ticks under it too, without scrolling.
    const ticks = await page.locator('.welcome-ticks').boundingBox();
    expect(ticks!.y + ticks!.height).toBeLessThanOrEqual(720);
    await close();
  });

  it('lets every animation rest once the results are up', { timeout: 180_000 }, async () => {
    const { page, close } = await openServerPage(browser, server, { width: 1180, height: 880 });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.getByTestId('privacy-score').waitFor({ timeout: 60_000 });
    // Endless animations on the results play a few rounds (at most about
    // 10 s) and stop; the wait ends as soon as none runs.
    await page.waitForFunction(
      () => document.getAnimations().every((a) => a.playState !== 'running'),
      undefined,
      { timeout: 60_000, polling: 'raf' },
    );
    expect(await runningAnimations(page)).toEqual([]);
    await close();
  });

  it('runs no animation on the welcome screen when reduced motion is asked for', async () => {
    const { page, close } = await openServerPage(browser, server, { width: 1180, height: 880, reducedMotion: 'reduce' });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await settled(page);
    expect(await runningAnimations(page)).toEqual([]);
    await close();
  });

  it('keeps AA contrast in the dark colour scheme: welcome, results, erase dialog', { timeout: 180_000 }, async () => {
    const { page, close } = await openServerPage(browser, server, { width: 1180, height: 880, reducedMotion: 'reduce' });
    await page.emulateMedia({ colorScheme: 'dark' });
    const begin = page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' });
    await begin.waitFor();
    await settled(page);
    // The page follows the scheme: its background is dark.
    const soft = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(soft).not.toBe('rgb(245, 245, 247)');
    expect(await axeProblems(page)).toEqual([]);
    await begin.click();
    await page.getByTestId('privacy-score').waitFor({ timeout: 60_000 });
    await settled(page);
    expect(await axeProblems(page)).toEqual([]);
    // The erase dialog over the results.
    await page.getByRole('button', { name: /CUSTOMIZE & WIPE/ }).first().click();
    await page.getByRole('dialog').waitFor();
    await settled(page);
    expect(await axeProblems(page)).toEqual([]);
    await close();
  });
});
