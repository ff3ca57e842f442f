// The install prompt in a real browser. Served from the build folder the
// back end says it does not run from a disk image, and no prompt shows. Served
// from a copy inside an application bundle whose "disk image" answer is
// intercepted, the prompt shows, and installing fails with the installer's own
// error text (there is no copy tool on this system), after which both buttons
// work again.

import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { artifactPath, binary, launchBrowser, settled, startServer, unavailableReason, useMock, type Server } from './harness';

const reason = unavailableReason();
if (reason) console.warn(`browser tests skipped: ${reason}`);

async function openPage(browser: Browser, server: Server, options: { fromDmg?: boolean } = {}) {
  const context = await browser.newContext({ viewport: { width: 1180, height: 880 } });
  const page = await context.newPage();
  const errors: string[] = [];
  const calls: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('request', (r) => {
    const m = r.url().match(/\/api\/call\/([^?]+)/);
    if (m) calls.push(decodeURIComponent(m[1]));
  });
  const origin = new URL(server.url).origin;
  await page.route('**/*', (route) => {
    const url = route.request().url();
    return url.startsWith(origin) || url.startsWith('data:') ? route.fallback() : route.abort();
  });
  if (options.fromDmg) {
    // The installer answers true only for a program under /Volumes/, which cannot be made here.
    await page.route('**/api/call/is_running_from_dmg?*', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":true,"value":true}' }),
    );
  }
  await page.goto(server.url);
  return { page, errors, calls, close: () => context.close() };
}

const prompt = (page: Page) => page.getByRole('dialog', { name: 'Install Clearwarden' });

describe.skipIf(reason !== null)('install prompt in the browser', () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });

  describe('served from the build folder', () => {
    let server: Server;
    beforeAll(async () => {
      server = await startServer();
    });
    afterAll(async () => {
      await server?.stop();
    });

    it('asks the back end once and shows no prompt', async () => {
      const { page, calls, close } = await openPage(browser, server);
      const answer = await page.waitForResponse((r) => r.url().includes('/api/call/is_running_from_dmg'));
      if (!useMock) await expect(answer.json()).resolves.toEqual({ ok: true, value: false });
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
      await settled(page);
      await expect(prompt(page).count()).resolves.toBe(0);
      expect(calls.filter((c) => c === 'is_running_from_dmg')).toHaveLength(1);
      await close();
    });
  });

  describe('served from a copy inside an application bundle', () => {
    let server: Server;
    let bundleRoot: string;
    beforeAll(async () => {
      bundleRoot = mkdtempSync(join(tmpdir(), 'cw-ui-bundle-'));
      const macos = join(bundleRoot, 'Clearwarden.app', 'Contents', 'MacOS');
      mkdirSync(macos, { recursive: true });
      if (!useMock) copyFileSync(binary, join(macos, 'clearwarden')); // the stand-in server ignores it
      server = await startServer({ binary: join(macos, 'clearwarden') });
    });
    afterAll(async () => {
      await server?.stop();
      if (bundleRoot) rmSync(bundleRoot, { recursive: true, force: true });
    });

    it('shows the prompt above everything, shows the installer’s error, and stays away once dismissed', async () => {
      const { page, errors, calls, close } = await openPage(browser, server, { fromDmg: true });
      const card = prompt(page);
      await card.waitFor();
      await expect(card.textContent()).resolves.toContain(
        'You\'re running Clearwarden straight from the disk image. Move it to your Applications folder so it stays after you eject the installer — and so launching is one click next time.',
      );
      // Above the title bar too: a click on the bar's name lands on the backdrop.
      const name = await page.locator('.titlebar-name').boundingBox();
      const topmost = await page.evaluate(
        ([x, y]) => document.elementFromPoint(x, y)?.closest('.install-backdrop') !== null,
        [name!.x + name!.width / 2, name!.y + name!.height / 2],
      );
      expect(topmost).toBe(true);
      await settled(page);
      await page.screenshot({ path: artifactPath('install-prompt-1180x880.png') });

      // Hold the install answer to see the busy state, then let the real back end answer.
      let release!: () => void;
      const held = new Promise<void>((r) => (release = r));
      await page.route('**/api/call/install_to_applications?*', async (route) => {
        await held;
        return route.fallback();
      });
      const install = card.getByRole('button', { name: 'Install & Launch' });
      const skip = card.getByRole('button', { name: 'Continue without installing' });
      await install.click();
      const busy = card.getByRole('button', { name: 'Installing…' });
      await busy.waitFor();
      await expect(busy.isDisabled()).resolves.toBe(true);
      await expect(skip.isDisabled()).resolves.toBe(true);
      await page.keyboard.press('Escape'); // does not dismiss while installing
      await expect(card.isVisible()).resolves.toBe(true);
      release();

      const alert = card.getByRole('alert');
      await alert.waitFor();
      const expected = useMock ? 'unknown command install_to_applications' : 'no applications folder to install into on this system';
      await expect(alert.textContent()).resolves.toBe(expected);
      await expect(install.isEnabled()).resolves.toBe(true);
      await expect(skip.isEnabled()).resolves.toBe(true);
      await page.screenshot({ path: artifactPath('install-prompt-error-1180x880.png') });

      // Trying again asks the back end again and shows its answer.
      await install.click();
      await expect.poll(() => calls.filter((c) => c === 'install_to_applications').length).toBe(2);
      await expect.poll(() => install.isEnabled()).toBe(true);
      await expect(alert.textContent()).resolves.toBe(expected);

      // Dismissed for the rest of this start, also across a scan and a re-run.
      await skip.click();
      await card.waitFor({ state: 'detached' });
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
      await page.getByText('Here’s what we found.').waitFor({ timeout: 45_000 });
      await page.getByRole('button', { name: 'Re-run scan ↻' }).click();
      await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
      await settled(page);
      await expect(prompt(page).count()).resolves.toBe(0);
      expect(calls.filter((c) => c === 'is_running_from_dmg')).toHaveLength(1);
      expect(errors).toEqual([]);
      await close();
    });

    it('shows the general advice when the failure carries no text', async () => {
      const { page, close } = await openPage(browser, server, { fromDmg: true });
      await page.route('**/api/call/install_to_applications?*', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok":false,"error":""}' }),
      );
      await prompt(page).getByRole('button', { name: 'Install & Launch' }).click();
      await expect(prompt(page).getByRole('alert').textContent()).resolves.toBe(
        'Install failed. You can drag Clearwarden to Applications manually.',
      );
      await close();
    });
  });
});
