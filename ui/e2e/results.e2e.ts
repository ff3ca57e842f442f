// The results page in a real browser against `clearwarden serve` on a rich
// fixture home (five browsers, flagged history, typed prompts, trackers):
// sections in page order with the back end's figures, per-row reveal, the
// tracker panels, list toggles, and full-page screenshots for a person to check.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { WORDING } from '../src/data/wording';
import { formatCount } from '../src/lib/format';
import { isTypedText } from '../src/lib/reveal';
import { deriveResults, traceCount } from '../src/lib/results';
import { scoreBand } from '../src/lib/score';
import { lookupTracker } from '../src/lib/trackers';
import type { AiPromptScan, ClassificationResult, MultiScan } from '../src/types';
import { enrichHome } from './fixtures/enrich-home.mjs';
import { artifactPath, launchBrowser, settled, startServer, UNKEPT_CLAIMS, unavailableReason, type Server } from './harness';

// The figures come from the real back end scanning the enriched home; the
// stand-in server answers with fixed samples instead.
const reason = process.env.CW_E2E_MOCK === '1' ? 'the results tests need the real server' : unavailableReason();
if (reason) console.warn(`results browser tests skipped: ${reason}`);

interface Answers {
  scan_browsers?: MultiScan;
  privacy_score?: number;
  classify_history?: ClassificationResult;
  classify_ai_prompts?: AiPromptScan;
}

describe.skipIf(reason !== null)('results page in the browser', () => {
  let server: Server;
  let browser: Browser;

  beforeAll(async () => {
    server = await startServer();
    enrichHome(server.home);
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });

  /** Opens the page, runs a full scan and returns the page with what the back end answered. */
  async function scanned(width: number, height: number, tweak?: (page: Page) => Promise<void>) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const origin = new URL(server.url).origin;
    await page.route('**/*', (route) => (route.request().url().startsWith(origin) ? route.fallback() : route.abort()));
    const answers: Answers = {};
    page.on('response', async (res) => {
      const m = res.url().match(/\/api\/call\/(\w+)\?/);
      if (!m) return;
      const body = await res.json().catch(() => null);
      if (body?.ok) (answers as Record<string, unknown>)[m[1]] = body.value;
    });
    if (tweak) await tweak(page);
    await page.goto(server.url);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).waitFor();
    expect(await page.locator('body').innerText()).not.toMatch(UNKEPT_CLAIMS);
    await page.getByRole('button', { name: 'BEGIN PRIVACY SCAN' }).click();
    await page.getByTestId('privacy-score').waitFor({ timeout: 45_000 });
    await expect.poll(() => answers.privacy_score !== undefined).toBe(true);
    return { page, errors, answers, close: () => context.close() };
  }

  /** The page's sections, top to bottom. */
  function sectionOrder(page: Page): Promise<string[]> {
    return page.$$eval('[data-section], [data-testid=ai-footprint]', (els) =>
      els.map((e) => (e as HTMLElement).dataset.section ?? 'ai-footprint'),
    );
  }

  /** Waits until the count-ups and the score animation have reached their targets. */
  async function settle(page: Page) {
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll<HTMLElement>('.stat-card-value')].every((el) => {
          const want = Number(el.dataset.value);
          return el.textContent === new Intl.NumberFormat().format(want);
        }) &&
        (() => {
          const box = document.querySelector<HTMLElement>('[data-testid=privacy-score]')!;
          return box.querySelector('.score-value')!.textContent === box.dataset.score;
        })(),
      undefined,
      { timeout: 10_000 },
    );
    await settled(page);
  }

  it('shows every section in page order with the figures the back end returned (1180 × 880)', async () => {
    const { page, errors, answers, close } = await scanned(1180, 880);
    const scan = answers.scan_browsers!;
    const history = answers.classify_history!;
    const prompts = answers.classify_ai_prompts!;
    const score = answers.privacy_score!;
    const data = deriveResults(scan);
    await settle(page);

    // Page order.
    expect(await sectionOrder(page)).toEqual(['totals', 'by-browser', 'ai-footprint', 'ai-prompts', 'flagged-history', 'recent-browsing', 'top-sites', 'recent-searches', 'trackers', 'closing']);

    // Header.
    const installed = scan.browsers.filter((b) => b.installed).map((b) => b.browser);
    expect(installed).toEqual(['Chrome', 'Microsoft Edge', 'Brave', 'Safari', 'Firefox']);
    await expect(page.getByTestId('scanned-line').textContent()).resolves.toBe(`Scanned 5 browsers: ${installed.join(' · ')}`);

    // Score and its band.
    await expect(page.locator('.score-value').textContent()).resolves.toBe(String(score));
    await expect(page.getByTestId('score-band').textContent()).resolves.toBe(scoreBand(score).text);
    await expect(page.locator('.score-bar').count()).resolves.toBe(4);

    // Totals.
    const totals = await page.$$eval('.stat-card', (cards) =>
      cards.map((c) => [c.querySelector('.stat-card-label')!.textContent, c.querySelector('.stat-card-value')!.textContent, c.querySelector('.stat-card-caption')!.textContent]),
    );
    expect(totals).toEqual([
      ['History entries', formatCount(scan.total_history), `going back ${data.historyYears} years`],
      ['Tracking cookies', formatCount(scan.total_third_party), `from ${data.trackerCompanies} tracker companies`],
      ['Cookies total', formatCount(scan.total_cookies), 'across your browsers and sites'],
      ['Saved passwords', formatCount(scan.total_passwords), 'stored by your browsers — open to anyone who can use this account'],
      ['Form-data entries', formatCount(scan.total_autofill), 'names, emails, addresses and queries your browsers remember'],
      ['Tracker companies', String(data.trackerCompanies), 'whose cookies your browsers hold'],
    ]);
    // Counted by company: the fixture's Google and Meta hosts are one company each.
    expect(data.trackerCompanies).toBeLessThan(data.trackers.length);

    // One card per installed browser with its own figures.
    const cards = await page.$$eval('.browser-card', (els) =>
      els.map((e) => [(e as HTMLElement).dataset.browser, [...e.querySelectorAll('dd')].map((d) => d.textContent)]),
    );
    expect(cards).toEqual(
      scan.browsers
        .filter((b) => b.installed)
        .map((b) => [b.browser, [b.history_total, b.cookies_total, b.cookies_third_party_estimate, b.passwords_count].map(formatCount)]),
    );

    // Prompts: one row each, the device-cache summary readable with no button, the rest blurred.
    expect(prompts.flagged.length).toBeGreaterThan(2);
    const promptRows = page.locator('[data-section=ai-prompts] .classifier-row');
    await expect(promptRows.count()).resolves.toBe(prompts.flagged.length);
    // The heading counts typed prompts and drafts, not titles or the cache summary.
    const typed = prompts.flagged.filter(isTypedText).length;
    expect(typed).toBeLessThan(prompts.flagged.length);
    await expect(page.locator('#prompts-title').textContent()).resolves.toMatch(new RegExp(`^We found ${typed} AI prompts on `));
    const deviceCache = page.locator('[data-section=ai-prompts] [data-device-cache=true]');
    await expect(deviceCache.count()).resolves.toBe(1);
    await expect(deviceCache.locator('.prompt-box').evaluate((e) => getComputedStyle(e).filter)).resolves.toBe('none');
    await expect(deviceCache.locator('[data-sensitive]').count()).resolves.toBe(0);
    await expect(deviceCache.locator('button').count()).resolves.toBe(0);
    await expect(page.locator('[data-section=ai-prompts] .prompt-box[data-sensitive=hidden]').count()).resolves.toBe(prompts.flagged.length - 1);
    // A separator the extractor kept after the text is not shown as part of it.
    const shownPrompts = await page.locator('[data-section=ai-prompts] .prompt-box').allTextContents();
    expect(shownPrompts.filter((t) => /,\s*”?$/.test(t))).toEqual([]);
    await expect(page.locator('[data-section=ai-prompts] .classifier-sources .count-chip').allTextContents()).resolves.toEqual(
      prompts.source_counts.slice(0, 6).map(([label, n]) => `${label} ×${n}`),
    );

    // Flagged history, in the order received.
    await expect(page.locator('#flagged-title').textContent()).resolves.toBe(`The ${history.flagged.length} URLs you’d least like read out loud.`);
    await expect(page.locator('[data-section=flagged-history] .flagged-url').allTextContents()).resolves.toEqual(history.flagged.map((f) => f.url));
    expect(history.used_foundation_models).toBe(false); // no on-device model here
    await expect(page.locator('[data-section=flagged-history] .classifier-badge').textContent()).resolves.toBe('RULE-BASED');
    await expect(page.locator('[data-section=flagged-history] .count-chip').count()).resolves.toBe(Math.min(8, history.category_counts.length));

    // Recent browsing, top sites, searches, trackers.
    await expect(page.locator('#recent-title').textContent()).resolves.toContain(`Recent browsing · ${data.recentDomains.length} unique domains`);
    await expect(page.locator('.recent-domain').allTextContents()).resolves.toEqual(data.recentDomains.slice(0, 8).map((d) => d.host));
    await expect(page.locator('.top-site-host').allTextContents()).resolves.toEqual(data.topSites.map((s) => s.host));
    await expect(page.locator('.top-site-visits').first().textContent()).resolves.toBe(`${formatCount(data.topSites[0].visit_count)} visits`);
    await expect(page.locator('.search-query').count()).resolves.toBe(8);
    await expect(page.locator('.tracker-host').allTextContents()).resolves.toEqual(data.trackerCompanyGroups.flatMap((g) => g.hosts.map((h) => h.host)));
    // One row per company, as many as the stat card counts (when all fit).
    const companies = await page.locator('.tracker-row').evaluateAll((rows) => rows.map((r) => (r as HTMLElement).dataset.company));
    expect(new Set(companies).size).toBe(companies.length);
    expect(companies.length).toBe(Math.min(data.trackerCompanies, 8));

    // Closing panel.
    await expect(page.getByTestId('trace-count').textContent()).resolves.toBe(`${formatCount(traceCount(scan))} traces. One click.`);
    await expect(page.locator('.closing-figure').allTextContents()).resolves.toEqual([
      formatCount(scan.total_history),
      formatCount(scan.total_cookies),
      formatCount(scan.total_third_party),
      formatCount(scan.total_passwords),
      formatCount(scan.total_autofill),
    ]);
    // Only what the inventory counted.
    expect(traceCount(scan)).toBe(scan.total_history + scan.total_cookies + scan.total_autofill);
    await expect(page.locator('.closing-fact').first().textContent()).resolves.toBe(
      `${scan.browsers.length}browsers checked${scan.browsers.map((b) => b.browser).slice(0, -1).join(', ')} and ${scan.browsers.at(-1)!.browser} — 5 of them installed here.`,
    );

    // Only what the program does: none of the claims it does not keep.
    await expect(page.locator('body').innerText()).resolves.not.toMatch(UNKEPT_CLAIMS);
    // The score's bars are its parts, worked out from these figures: together they make the score.
    const points = await page.locator('.score-bar-points').allTextContents();
    expect(Math.max(0, 100 - points.reduce((sum, p) => sum + Number(p.replace('−', '')), 0))).toBe(score);
    await page.screenshot({ path: artifactPath('results-full-1180x880.png'), fullPage: true });
    expect(errors).toEqual([]);
    await close();
  });

  it('reveals one row at a time in each section, and a blurred prompt by clicking it', async () => {
    const { page, close } = await scanned(1180, 880);
    const rows = page.locator('[data-section=flagged-history] .classifier-row');
    const filters = () => rows.locator('.flagged-url .sensitive-text').evaluateAll((els) => els.map((e) => getComputedStyle(e).filter));

    const n = await rows.count();
    await rows.nth(1).getByRole('button', { name: /^Reveal address 2: / }).click();
    // Filters ease for 200 ms; wait for them to arrive.
    await expect.poll(filters).toEqual(Array.from({ length: n }, (_, i) => (i === 1 ? 'none' : 'blur(6px)')));
    await expect(rows.nth(1).locator('button').textContent()).resolves.toBe('Hide');
    await expect(rows.nth(0).locator('button').textContent()).resolves.toBe('Reveal');
    // The prompt section is independent.
    await expect(page.locator('[data-section=ai-prompts] .prompt-box[data-sensitive=hidden]').count()).resolves.toBeGreaterThan(1);

    await rows.nth(1).getByRole('button', { name: /^Hide address 2: / }).click();
    await expect.poll(async () => (await filters()).every((f) => f.startsWith('blur(') && f !== 'blur(0px)')).toBe(true);
    await expect(rows.nth(1).getAttribute('data-revealed')).resolves.toBe('false');

    const prompt = page.locator('[data-section=ai-prompts] .classifier-row[data-revealed=false]').first();
    const blurredBefore = await page.locator('[data-section=ai-prompts] .prompt-box[data-sensitive=hidden]').count();
    await prompt.locator('.prompt-box').click();
    await expect(page.locator('[data-section=ai-prompts] .prompt-box[data-sensitive=hidden]').count()).resolves.toBe(blurredBefore - 1);
    await expect(page.locator('[data-section=ai-prompts] .classifier-row.is-revealed button').textContent()).resolves.toBe('Hide');
    // Clicking the revealed text again leaves it revealed.
    await page.locator('[data-section=ai-prompts] .classifier-row.is-revealed .prompt-box').click();
    await expect(page.locator('[data-section=ai-prompts] .prompt-box[data-sensitive=hidden]').count()).resolves.toBe(blurredBefore - 1);
    await close();
  });

  it('hides every sensitive text in every list until the one switch reveals them all; hovering reveals nothing', async () => {
    const { page, answers, close } = await scanned(1180, 880);
    await settle(page);
    const scan = answers.scan_browsers!;
    const history = answers.classify_history!;
    const prompts = answers.classify_ai_prompts!;
    // Unfold the lists so every row that can show is drawn.
    for (const name of [/^Show \d+ more/, /^Reveal \d+ more recent/]) {
      const more = page.getByRole('button', { name });
      if (await more.count()) await more.click();
    }
    const installed = scan.browsers.filter((b) => b.installed);
    const marked = [
      ...installed.flatMap((b) => b.recent_visits.filter((v) => v.sensitive).map((v) => v.title)),
      ...installed.flatMap((b) => b.recent_searches.filter((s) => s.sensitive).map((s) => s.query)),
      ...installed.flatMap((b) => b.top_sites.filter((s) => s.sensitive).map((s) => s.host)),
    ].filter((t) => t.length > 0);
    const flagged = [...history.flagged.map((f) => f.title), ...prompts.flagged.filter((p) => p.category !== 'DEVICE CACHE').map((p) => p.prompt.replace(/[\s,]+$/u, '').slice(0, 40))];
    expect(marked.length).toBeGreaterThan(0);
    // Every text node of the page that holds one of these texts lies inside hidden sensitive text.
    const exposed = (texts: string[]) =>
      page.evaluate((needles) => {
        const lower = needles.map((n) => n.toLowerCase());
        const out: string[] = [];
        const walker = document.createTreeWalker(document.querySelector('main')!, NodeFilter.SHOW_TEXT);
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
          const text = (n.textContent ?? '').toLowerCase();
          if (!lower.some((l) => text.includes(l))) continue;
          if (!n.parentElement?.closest('.sensitive.is-hidden')) out.push(n.textContent!);
        }
        // Tooltips would show them on hover.
        for (const el of document.querySelectorAll('main [title]'))
          if (lower.some((l) => el.getAttribute('title')!.toLowerCase().includes(l))) out.push(`title: ${el.getAttribute('title')}`);
        return out;
      }, texts);
    await expect(exposed([...marked, ...flagged])).resolves.toEqual([]);
    // What the browsers keep after clearing history: every sample is hidden.
    await expect(
      page.$$eval('[data-section=kept-after-clearing] .classifier-body p:not(.classifier-meta)', (els) =>
        els.filter((e) => !e.closest('.sensitive.is-hidden')).map((e) => e.textContent),
      ),
    ).resolves.toEqual([]);
    const lists = ['recent-browsing', 'recent-searches', 'top-sites', 'flagged-history', 'ai-prompts'];
    for (const section of lists.slice(0, 2))
      await expect(page.locator(`[data-section=${section}] [data-sensitive=hidden]`).count()).resolves.toBeGreaterThan(0);

    // Hovering a hidden text leaves it blurred.
    const first = page.locator('[data-section=recent-searches] [data-sensitive=hidden] .sensitive-text').first();
    await first.hover();
    await settled(page);
    await expect(first.evaluate((e) => getComputedStyle(e).filter)).resolves.toBe('blur(6px)');
    await page.screenshot({ path: artifactPath('results-sensitive-hidden.png'), fullPage: true });

    // One switch shows them all, and hides them again.
    const all = page.getByRole('switch', { name: 'Show sensitive text' });
    await all.click();
    await expect(page.locator('[data-sensitive=hidden]').count()).resolves.toBe(0);
    await settled(page);
    await page.screenshot({ path: artifactPath('results-sensitive-revealed.png'), fullPage: true });
    await all.click();
    await expect(exposed([...marked, ...flagged])).resolves.toEqual([]);
    await close();
  });

  it('opens a tracker row into its company panel, with the fallback for an unknown domain', async () => {
    const { page, answers, close } = await scanned(1180, 880);
    const group = deriveResults(answers.scan_browsers!).trackerCompanyGroups[0];
    const top = group.hosts[0];
    const row = page.locator(`.tracker-row[data-host="${top.host}"]`);
    const head = row.locator('.tracker-head');
    await expect(head.getAttribute('aria-expanded')).resolves.toBe('false');
    await expect(row.locator('.tracker-panel').count()).resolves.toBe(0);
    await head.click();
    await expect(head.getAttribute('aria-expanded')).resolves.toBe('true');
    const profile = lookupTracker(top.site);
    const first = row.locator('.tracker-profile').first();
    const sameService = group.hosts.filter((h) => lookupTracker(h.site).name === profile.name);
    await expect(first.locator('.tracker-chip').allTextContents()).resolves.toEqual([
      '🎯 Ad network',
      `🏢 ${profile.owner}`,
      `📍 ${profile.hq}`,
      `🍪 ${formatCount(sameService.reduce((n, h) => n + h.cookie_count, 0))} on your disk`,
    ]);
    await expect(first.locator('.tracker-summary').textContent()).resolves.toBe(profile.summary);
    await expect(first.locator('.tracker-tracks li').allTextContents()).resolves.toEqual([...profile.tracks]);
    await expect(page.locator('.tracker-panel').count()).resolves.toBe(1);

    const unknown = page.locator('.tracker-row[data-host="quantserve.com"]');
    await unknown.locator('.tracker-head').click();
    await expect(unknown.locator('.tracker-chip').allTextContents()).resolves.toEqual([
      '🎯 Ad network',
      '🏢 Unknown',
      '📍 Unknown',
      '🍪 4 on your disk',
    ]);
    await settled(page);
    await unknown.screenshot({ path: artifactPath('results-tracker-open.png') });
    await head.click();
    await expect(row.locator('.tracker-panel').count()).resolves.toBe(0);
    await close();
  });

  it('unfolds recent browsing and searches, and screenshots the page at 960 × 720', async () => {
    const { page, answers, close } = await scanned(960, 720);
    const data = deriveResults(answers.scan_browsers!);
    expect(data.searches).toHaveLength(9);
    await settle(page);
    await page.screenshot({ path: artifactPath('results-full-960x720.png'), fullPage: true });
    // Nothing sticks out sideways at the smallest window size.
    await expect(page.evaluate(() => document.documentElement.scrollWidth)).resolves.toBe(960);

    const more = page.getByRole('button', { name: 'Reveal 1 more recent search' });
    await more.click();
    await expect(page.locator('.search-query').allTextContents()).resolves.toEqual(data.searches.map((s) => `“${s.query}”`));
    await page.getByRole('button', { name: 'Show fewer' }).click();
    await expect(page.locator('.search-query').count()).resolves.toBe(8);

    const n = data.recentDomains.length;
    expect(n).toBeGreaterThan(8);
    await page.getByRole('button', { name: `Show ${Math.min(n, 28) - 8} more ▾` }).click();
    await expect(page.locator('.recent-domain').count()).resolves.toBe(Math.min(n, 28));
    await page.getByRole('button', { name: 'Show less ▴' }).click();
    await expect(page.locator('.recent-domain').count()).resolves.toBe(8);
    await close();
  });

  // Each section follows its own run: the model is named only where that run used it.
  it.each([
    // [case, history run used it, prompt run used it, the model can run here]
    ['model used by both runs', true, true, null],
    ['model not used, though it can run', false, false, true],
    ['model not available (the real back end here has no classifier)', undefined, undefined, null],
    ['model used by the history run only', true, undefined, null],
  ] as const)('words the classifier sections by what each run reports: %s', async (_case, historyUsed, promptsUsed, available) => {
    const { page, answers, close } = await scanned(1180, 880, async (p) => {
      const patch = async (route: import('playwright-core').Route, change: (value: Record<string, unknown>) => void) => {
        const res = await route.fetch();
        const body = await res.json();
        change(body.value);
        await route.fulfill({ response: res, json: body });
      };
      await p.route('**/api/call/classify_history?*', (route) =>
        patch(route, (v) => {
          if (historyUsed !== undefined) v.used_foundation_models = historyUsed;
          (v.flagged as Array<{ title: string }>)[0].title = '';
        }),
      );
      await p.route('**/api/call/classify_ai_prompts?*', (route) =>
        patch(route, (v) => {
          if (promptsUsed !== undefined) v.used_foundation_models = promptsUsed;
        }),
      );
      if (available !== null) {
        await p.route('**/api/call/fm_classifier_status?*', (route) =>
          route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, value: { sidecar_present: true, model_available: available, error: null } }) }),
        );
      }
    });
    const urls = formatCount(answers.classify_history!.total_urls_scanned);
    const { modelName, modelPhrase, deviceNoun } = WORDING.other; // chromium on Linux
    const history = page.locator('[data-section=flagged-history]');
    const prompts = page.locator('[data-section=ai-prompts]');
    const historyBadge = history.locator('.classifier-badge');
    const promptBadges = prompts.locator('.classifier-badge');
    const historyLede = await history.locator('.classifier-lede').textContent();
    const promptLede = (await prompts.locator('.classifier-lede').textContent()) ?? '';

    if (historyUsed === true) {
      await expect(historyBadge.textContent()).resolves.toBe(` ${modelName.toUpperCase()}`);
      expect(historyLede).toBe(`Classified by ${modelPhrase} from ${urls} URLs. Nothing left ${deviceNoun}.`);
    } else if (available === true) {
      await expect(historyBadge.textContent()).resolves.toBe('RULE-BASED');
      expect(historyLede).toBe(`Classified 100% on this device by built-in rules from ${urls} URLs.`);
    } else {
      await expect(historyBadge.textContent()).resolves.toBe('RULE-BASED');
      expect(historyLede).toBe(`Classified 100% on this device from ${urls} URLs (rule-based — ${modelName} not available).`);
    }

    if (promptsUsed === true) {
      await expect(promptBadges.allTextContents()).resolves.toEqual(['NEW', ` ${modelName.toUpperCase()}`]);
      expect(promptLede.endsWith(` Classified by ${modelPhrase} — nothing left ${deviceNoun}.`)).toBe(true);
    } else {
      await expect(promptBadges.allTextContents()).resolves.toEqual(['NEW', 'RULE-BASED']);
      expect(promptLede).not.toContain(modelPhrase);
      expect(promptLede.endsWith(available === true ? ' Classified by built-in rules — nothing left this computer.' : ` Classified by built-in rules (${modelName} not available) — nothing left ${deviceNoun}.`)).toBe(true);
    }

    // An empty title leaves no title line.
    const rows = history.locator('.classifier-row');
    await expect(rows.nth(0).locator('.flagged-title').count()).resolves.toBe(0);
    await expect(rows.nth(1).locator('.flagged-title').textContent()).resolves.toBe(answers.classify_history!.flagged[1].title);
    await close();
  });

  it('lists keys and passwords found in plain text, masked, after the prompts', async () => {
    const finding = {
      kind: 'github_token', kind_label: 'GitHub token', advice: "revoke it in GitHub's developer settings",
      tool: 'shell_history', source: 'bash_history', source_label: 'bash history', source_emoji: '🐚',
      file: '/home/me/.bash_history', line: 12, session_id: null, project: null, timestamp_unix: null,
      masked: 'ghp_\u2026(40)', occurrences: 2,
    };
    const { page, errors, close } = await scanned(1180, 880, async (p) => {
      await p.route('**/api/call/scan_secrets?*', (route) =>
        route.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({ ok: true, value: { findings: [finding], kind_counts: [['github_token', 1]], texts_scanned: 40, files_scanned: 3, complete: true, warnings: [] } }),
        }),
      );
    });
    const order = await sectionOrder(page);
    expect(order.indexOf('secrets')).toBe(order.indexOf('ai-prompts') + 1);
    const section = page.locator('[data-section=secrets]');
    await expect(section.locator('h2').textContent()).resolves.toBe('1 key or password left in plain text.');
    await expect(section.locator('[data-testid=secret-rows] li').count()).resolves.toBe(1);
    const row = await section.locator('[data-testid=secret-rows] li').first().textContent();
    expect(row).toContain('GitHub token ghp_\u2026(40) (2 times)');
    expect(row).toContain('/home/me/.bash_history, line 12');
    expect(errors).toEqual([]);
    await close();
  });

  it('leaves out the browser cards with one browser, and the sections whose scans failed or found nothing', async () => {
    const { page, errors, close } = await scanned(960, 720, async (p) => {
      await p.route('**/api/call/scan_browsers?*', async (route) => {
        const res = await route.fetch();
        const body = await res.json();
        body.value.browsers = body.value.browsers.map((b: { browser: string; installed: boolean }) => ({ ...b, installed: b.browser === 'Chrome' && b.installed }));
        body.value.installed_count = 1;
        await route.fulfill({ response: res, json: body });
      });
      await p.route('**/api/call/classify_history?*', (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: false, error: 'scan task failed: injected' }) }),
      );
      await p.route('**/api/call/classify_ai_prompts?*', (route) =>
        route.fulfill({
          status: 200,
          contentType: 'application/json',
          body: JSON.stringify({ ok: true, value: { flagged: [], total_prompts_scanned: 0, total_files_scanned: 3, category_counts: [['Dating', 2]], source_counts: [] } }),
        }),
      );
    });
    await expect(page.getByTestId('scanned-line').textContent()).resolves.toBe('Scanned 1 browser: Chrome');
    expect(await sectionOrder(page)).toEqual(['totals', 'ai-footprint', 'recent-browsing', 'top-sites', 'recent-searches', 'trackers', 'closing']);
    expect(errors).toEqual([]);
    await close();
  });
});
