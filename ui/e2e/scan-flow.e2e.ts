// The interface in a real browser against `clearwarden serve` on a fixture
// home: welcome → live scan → results, failures of single commands, the title
// bar, re-running, reduced motion, and screenshots for a person to look at.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { animationsFinished, artifactPath, launchBrowser, openServerPage, settled, startServer, unavailableReason, type Server } from './harness';

const reason = unavailableReason();
if (reason) console.warn(`browser tests skipped: ${reason}`);

interface Seen {
  statuses: string[];
  feed: string[];
  counters: string[];
  percents: number[];
  statusTexts: string[];
  /** Each status text shown, with the stage lights at that moment. */
  statusMoments: string[];
}

/** Records, from inside the page, every stage light, log line, counter and percentage shown. */
async function recordScanScreen(page: Page): Promise<void> {
  await page.evaluate(() => {
    const seen = {
      statuses: new Set<string>(),
      feed: new Set<string>(),
      counters: new Set<string>(),
      percents: new Set<number>(),
      statusTexts: new Set<string>(),
      statusMoments: new Set<string>(),
    };
    (window as unknown as { __seen: typeof seen }).__seen = seen;
    const look = () => {
      document.querySelectorAll<HTMLElement>('.stage-row').forEach((row) => seen.statuses.add(`${row.dataset.stage}:${row.dataset.status}`));
      document.querySelectorAll<HTMLElement>('.live-log-line:not(.live-log-empty)').forEach((l) => seen.feed.add(l.textContent ?? ''));
      document.querySelectorAll<HTMLElement>('.counter-tile').forEach((t) => seen.counters.add(t.textContent ?? ''));
      const pct = document.querySelector('[data-testid=scan-percent]');
      if (pct) seen.percents.add(parseInt(pct.textContent ?? '', 10));
      const st = document.querySelector('[data-testid=scan-status]');
      if (st) {
        seen.statusTexts.add(st.textContent ?? '');
        const lights = [...document.querySelectorAll<HTMLElement>('.stage-row')].map((r) => r.dataset.status).join(',');
        seen.statusMoments.add(`${st.textContent} | ${lights}`);
      }
    };
    new MutationObserver(look).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    look();
  });
}

async function seen(page: Page): Promise<Seen> {
  return page.evaluate(() => {
    const s = (window as unknown as { __seen: Record<string, Set<unknown>> }).__seen;
    return Object.fromEntries(Object.entries(s).map(([k, v]) => [k, [...v]])) as unknown as Seen;
  });
}

/** Makes one command answer with an error, as the back end would. */
async function failCommand(page: Page, command: string, error: string) {
  await page.route(`**/api/call/${command}?*`, (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error }) }),
  );
}

describe.skipIf(reason !== null)('scan flow in the browser', () => {
  let server: Server;
  let browser: Browser;

  beforeAll(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  function openPage(width: number, height: number, options: { reducedMotion?: 'reduce'; stepTimeoutMs?: number; before?: (page: Page) => Promise<unknown> } = {}) {
    return openServerPage(browser, server, { width, height, ...options });
  }

  it('runs a scan from the welcome screen through live progress to the results, and screenshots it at 1180 × 880', async () => {
    const { page, errors, close } = await openPage(1180, 880);
    const outside: string[] = [];
    page.on('request', (r) => {
      if (!r.url().startsWith(new URL(server.url).origin)) outside.push(r.url());
    });
    await expect(page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).isVisible()).resolves.toBe(true);
    await settled(page);
    await page.screenshot({ path: artifactPath('welcome-1180x880.png') });

    await recordScanScreen(page);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.locator('.live-log-line:not(.live-log-empty)').first().waitFor({ timeout: 15_000 });
    await animationsFinished(page);
    await page.screenshot({ path: artifactPath('scan-1180x880.png') });

    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    const shown = await seen(page);
    // Stage lights moved for every scan stage, the live log showed reads, counters showed numbers.
    for (const stage of ['browsers', 'url_classify', 'ai_history', 'ai_prompts']) {
      expect(shown.statuses).toContain(`${stage}:done`);
    }
    expect(shown.feed.some((l) => l.includes('History database'))).toBe(true);
    expect(shown.counters.some((c) => /^\d[\d,.\s]*URLs$/.test(c))).toBe(true);
    expect(shown.statusTexts).toContain('Finalising…');
    // Once every scan stage is done there is nothing left to wait for.
    expect(shown.statusMoments.filter((m) => m.startsWith('Waiting for scanner…') && m.endsWith('done,done,done,done,waiting'))).toEqual([]);
    // A stage's name is never repeated as its own detail ("🌐 Browser histories — Browser histories…").
    expect(shown.statusTexts.filter((t) => /^\S+ (.+) — \1…$/.test(t))).toEqual([]);
    expect(Math.max(...shown.percents)).toBeLessThanOrEqual(100);

    const score = (await page.getByTestId('privacy-score').textContent()) ?? '';
    expect(score).toMatch(/^\d{1,3}\s*\/ 100$/);
    await expect(page.getByText('Here’s what we found.').isVisible()).resolves.toBe(true);
    await settled(page);
    await page.screenshot({ path: artifactPath('results-1180x880.png') });
    expect(errors).toEqual([]);
    expect(outside).toEqual([]);
    await close();
  });

  it('reaches the results when classify_ai_prompts fails, and starts one scan for a double click', async () => {
    const { page, errors, close } = await openPage(1180, 880);
    const inventories: string[] = [];
    page.on('request', (r) => {
      if (r.url().includes('/api/call/scan_browsers')) inventories.push(r.url());
    });
    await failCommand(page, 'classify_ai_prompts', 'scan task failed: injected');
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).dblclick();
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    expect(errors).toEqual([]);
    expect(inventories).toHaveLength(1);
    await close();
  });

  it.each([
    ['scan_browsers', 'Clearwarden could not read your browsers.'],
    ['privacy_score', 'Clearwarden could not compute your privacy score.'],
  ])('shows a failed %s with a way back instead of hanging', async (command, title) => {
    const { page, close } = await openPage(960, 720);
    await failCommand(page, command, `${command} exploded`);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor({ timeout: 30_000 });
    await expect(alert.textContent()).resolves.toContain(title);
    await expect(alert.textContent()).resolves.toContain(`${command} exploded`);
    if (command === 'scan_browsers') await page.screenshot({ path: artifactPath('scan-failed-960x720.png') });
    await page.getByRole('button', { name: '← Back to start' }).click();
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await close();
  });

  it('starts a re-run with all stages waiting and an empty log, and screenshots both screens at 960 × 720', async () => {
    const { page, close } = await openPage(960, 720);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    await page.getByRole('button', { name: 'Re-run scan ↻' }).click();
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await settled(page);
    await page.screenshot({ path: artifactPath('welcome-960x720.png') });

    // Hold every command so the fresh scan screen can be inspected before any event arrives.
    const held: Array<() => Promise<void>> = [];
    await page.route('**/api/call/**', (route) => {
      held.push(() => route.fallback());
    });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.stage-row').length === 5);
    const statuses = await page.$$eval('.stage-row', (rows) => rows.map((r) => (r as HTMLElement).dataset.status));
    expect(statuses).toEqual(['waiting', 'waiting', 'waiting', 'waiting', 'waiting']);
    await expect(page.locator('.live-log-line').allTextContents()).resolves.toEqual(['› awaiting first read…']);
    await expect(page.getByTestId('scan-status').textContent()).resolves.toBe('Waiting for scanner…');
    await expect(page.getByTestId('scan-percent').textContent()).resolves.toBe('0%');
    await expect(page.locator('.counter-value').allTextContents()).resolves.toEqual(['—', '—', '—', '—']);

    await page.waitForFunction(() => true);
    await page.unroute('**/api/call/**');
    await Promise.all(held.map((go) => go()));
    await page.locator('.live-log-line:not(.live-log-empty)').first().waitFor({ timeout: 15_000 });
    await animationsFinished(page);
    await page.screenshot({ path: artifactPath('scan-960x720.png') });
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    await close();
  });

  it('offers Hide and window drags only where there is a window: not in a browser tab', async () => {
    const { page, close } = await openPage(1180, 880);
    const calls: string[] = [];
    page.on('request', (r) => {
      const m = r.url().match(/\/api\/call\/(tray_hide_window|start_window_drag)\?/);
      if (m) calls.push(m[1]);
    });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await expect(page.locator('.titlebar button').count()).resolves.toBe(0);
    const bar = await page.locator('.titlebar').boundingBox();
    await page.mouse.click(bar!.x + bar!.width / 2, bar!.y + bar!.height / 2);
    await page.keyboard.press('Control+h');
    await expect(page.locator('.titlebar').getAttribute('class')).resolves.toContain('titlebar-plain');
    expect(calls).toEqual([]);
    await close();
  });

  it('hides the window from the Hide button and drags from the bar, but not from its controls, in the app window', async () => {
    // The app window's message handler, played here by a script that answers the window commands itself.
    const context = await browser.newContext({ viewport: { width: 1180, height: 880 } });
    await context.addInitScript(() => {
      const w = window as unknown as { webkit: unknown; __cw?: { resolve(id: number, ok: boolean, text: string): void }; __windowCalls: string[] };
      w.__windowCalls = [];
      w.webkit = {
        messageHandlers: {
          cw: {
            postMessage(text: string) {
              const { id, cmd } = JSON.parse(text) as { id: number; cmd: string };
              if (cmd === 'tray_hide_window' || cmd === 'start_window_drag') w.__windowCalls.push(cmd);
              // Every other command answers "false"/null, which is enough for the title bar.
              setTimeout(() => w.__cw?.resolve(id, true, cmd === 'is_running_from_dmg' ? 'false' : 'null'));
            },
          },
        },
      };
    });
    const page = await context.newPage();
    await page.goto(server.url);
    const hide = page.getByRole('button', { name: /Hide/ });
    await hide.click();
    await page.locator('.titlebar .app-icon').click();
    const bar = await page.locator('.titlebar').boundingBox();
    await page.mouse.click(bar!.x + bar!.width / 2, bar!.y + bar!.height / 2);
    await page.mouse.click(bar!.x + bar!.width / 2, bar!.y + bar!.height / 2, { button: 'right' });
    const windowCalls = () => page.evaluate(() => (window as unknown as { __windowCalls: string[] }).__windowCalls);
    await expect.poll(windowCalls).toEqual(['tray_hide_window', 'start_window_drag', 'start_window_drag']);
    await expect(hide.getAttribute('title')).resolves.toBe('Hide to menu bar — app keeps running so you can scrub anytime');
    await context.close();
  });

  // A call the back end never answers.
  const hang = (command: string) => (page: Page) => page.route(`**/api/call/${command}?*`, () => {});

  it('ends a hung browser inventory after its bound, with the way back to the start', async () => {
    const { page, close } = await openPage(960, 720, { stepTimeoutMs: 2500, before: hang('scan_browsers') });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor({ timeout: 30_000 });
    await expect(alert.textContent()).resolves.toContain('Clearwarden could not read your browsers.');
    await expect(alert.textContent()).resolves.toContain('no answer within 3 s');
    await page.getByRole('button', { name: '← Back to start' }).click();
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await close();
  });

  it('reaches the results without a hung AI inventory and says what is missing and why', async () => {
    const { page, close } = await openPage(960, 720, { stepTimeoutMs: 2500, before: hang('scan_ai_history') });
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    await expect(page.getByTestId('left-out').textContent()).resolves.toContain('the AI tool inventory (no answer within 3 s)');
    await expect(page.getByTestId('ai-footprint').count()).resolves.toBe(0);
    await page.screenshot({ path: artifactPath('results-left-out-960x720.png') });
    await close();
  });

  it('says the back end is gone, not that the browsers could not be read, when the server stops answering', async () => {
    const { page, close } = await openPage(960, 720);
    // The server is gone: every call fails to connect.
    await page.route('**/api/call/**', (route) => route.abort('connectionrefused'));
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor({ timeout: 30_000 });
    await expect(alert.textContent()).resolves.toContain('Clearwarden is not answering.');
    await expect(alert.textContent()).resolves.toContain('cannot reach Clearwarden');
    await expect(alert.textContent()).resolves.not.toContain('could not read your browsers');
    await page.screenshot({ path: artifactPath('scan-server-gone-960x720.png') });
    await page.getByRole('button', { name: '← Back to start' }).click();
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    await close();
  });

  it('shows only the first lens snippet, still, when reduced motion is asked for', async () => {
    const { page, close } = await openPage(1180, 880, { reducedMotion: 'reduce' });
    const look = await page.evaluate(() => {
      const style = (sel: string) => getComputedStyle(document.querySelector(sel)!);
      const snippets = [...document.querySelectorAll('.wi-snippet')].map((s) => getComputedStyle(s).opacity);
      return {
        digits: style('.wi-digits').display,
        particles: style('.wi-particles').display,
        exits: style('.wi-exit-strip').display,
        snippets,
        firstAnimation: style('.wi-snippet-first').animationName,
      };
    });
    expect(look).toEqual({ digits: 'none', particles: 'none', exits: 'none', snippets: ['1', '0', '0', '0', '0', '0'], firstAnimation: 'none' });
    await close();
  });
});
