// Checks that run inside the page on whatever screen is showing: nothing cut
// off or sticking out of its card or the window, keyboard focus that stays in
// view and shows a ring, and the WCAG A and AA rules of axe-core.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const require = createRequire(import.meta.url);
// Handed to the page through the debugging protocol, which the page's own
// content security policy (no inline scripts) does not govern.
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

/**
 * Every drawn element whose box leaves the window sideways, or leaves the box
 * of an ancestor that clips it (overflow other than visible) or that is drawn
 * as a card (a border on both sides). Decorations hidden from assistive
 * technology are left out. Vertical overflow counts only for ancestors that
 * clip without scrolling, and only up to the first ancestor that scrolls
 * vertically (what lies beyond its edge is reached by scrolling it).
 */
export function layoutProblems(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const slack = 0.75;
    const vw = document.documentElement.clientWidth;
    const describe = (el: Element) => {
      const cls = typeof el.className === 'string' && el.className ? `.${el.className.trim().split(/\s+/).join('.')}` : '';
      const text = (el.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40);
      return `${el.tagName.toLowerCase()}${cls}${text ? ` “${text}”` : ''}`;
    };
    const problems: string[] = [];
    for (const el of document.body.querySelectorAll('*')) {
      if (el.closest('[aria-hidden="true"], .visually-hidden, script, style')) continue;
      const style = getComputedStyle(el);
      if (style.display === 'none' || style.visibility === 'hidden') continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (r.left < -slack || r.right > vw + slack) {
        problems.push(`${describe(el)} leaves the window sideways (${Math.round(r.left)}…${Math.round(r.right)} of ${vw})`);
        continue;
      }
      let scrolledY = false;
      for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
        const s = getComputedStyle(a);
        const clipsX = s.overflowX !== 'visible';
        const clipsY = !scrolledY && (s.overflowY === 'hidden' || s.overflowY === 'clip');
        if (s.overflowY === 'auto' || s.overflowY === 'scroll') scrolledY = true;
        const card = parseFloat(s.borderLeftWidth) > 0 && parseFloat(s.borderRightWidth) > 0;
        if (!clipsX && !clipsY && !card) continue;
        const b = a.getBoundingClientRect();
        const outX = r.left < b.left - slack || r.right > b.right + slack;
        const outY = clipsY && (r.top < b.top - slack || r.bottom > b.bottom + slack);
        if ((clipsX || card) && outX) {
          problems.push(`${describe(el)} sticks out of ${describe(a)} sideways (${Math.round(r.left)}…${Math.round(r.right)} in ${Math.round(b.left)}…${Math.round(b.right)})`);
          break;
        }
        if (outY) {
          problems.push(`${describe(el)} is cut off by ${describe(a)} (${Math.round(r.top)}…${Math.round(r.bottom)} in ${Math.round(b.top)}…${Math.round(b.bottom)})`);
          break;
        }
      }
    }
    return problems;
  });
}

/**
 * Presses Tab through every stop of the screen (up to `limit`) and reports
 * each stop that scrolls the page or a clipping box sideways, lands outside
 * the window, or shows no focus ring.
 */
export async function focusProblems(page: Page, limit = 200): Promise<{ stops: number; problems: string[] }> {
  await page.evaluate(() => {
    (document.activeElement as HTMLElement | null)?.blur();
    // The boxes that could slide sideways, found once for the whole walk.
    (window as unknown as { __clippers: HTMLElement[] }).__clippers = [...document.querySelectorAll<HTMLElement>('*')].filter(
      (b) => getComputedStyle(b).overflowX !== 'visible',
    );
  });
  const problems: string[] = [];
  const seen = new Set<string>();
  let stops = 0;
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const report = await page.evaluate(() => {
      const el = document.activeElement as HTMLElement | null;
      if (!el || el === document.body) return null;
      const path: string[] = [];
      for (let n: Element | null = el; n && n !== document.body; n = n.parentElement) {
        path.unshift(`${n.tagName}${n.id ? `#${n.id}` : ''}:${[...(n.parentElement?.children ?? [])].indexOf(n)}`);
      }
      const name = `${el.tagName.toLowerCase()} “${(el.getAttribute('aria-label') ?? el.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40)}”`;
      const found: string[] = [];
      if (window.scrollX !== 0) found.push(`the page scrolled sideways by ${window.scrollX}px`);
      for (const box of (window as unknown as { __clippers: HTMLElement[] }).__clippers) {
        if (box.isConnected && box.scrollLeft !== 0) found.push(`${box.className || box.tagName} slid sideways by ${box.scrollLeft}px`);
      }
      const r = el.getBoundingClientRect();
      const vw = document.documentElement.clientWidth;
      if (r.left < -1 || r.right > vw + 1) found.push(`it lies outside the window (${Math.round(r.left)}…${Math.round(r.right)})`);
      const s = getComputedStyle(el);
      const ring = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2;
      if (!ring) found.push('it shows no focus ring');
      return { key: path.join('/'), name, found };
    });
    if (!report) continue;
    if (seen.has(report.key)) break; // focus came round again
    seen.add(report.key);
    stops += 1;
    for (const f of report.found) problems.push(`Tab to ${report.name}: ${f}`);
    if (report.found.some((f) => f.includes('sideways'))) {
      // Put things back so one fault is reported once.
      await page.evaluate(() => {
        window.scrollTo(0, window.scrollY);
        document.querySelectorAll<HTMLElement>('*').forEach((b) => {
          if (b.scrollLeft !== 0) b.scrollLeft = 0;
        });
      });
    }
  }
  return { stops, problems };
}

/**
 * What axe-core finds against the WCAG 2.0, 2.1 and 2.2 rules of levels A and
 * AA (contrast, names, landmarks, scrolling regions reachable by keyboard…),
 * in the whole page or inside `selector`.
 */
export async function axeProblems(page: Page, selector?: string): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE_SOURCE);
  return page.evaluate(async (within) => {
    type Node = { target: string[]; any: Array<{ message: string }>; all: Array<{ message: string }>; none: Array<{ message: string }> };
    const axe = (window as unknown as { axe: { run: (ctx: unknown, opts: unknown) => Promise<{ violations: Array<{ id: string; nodes: Node[] }> }> } }).axe;
    const result = await axe.run(within ?? document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
      resultTypes: ['violations'],
    });
    return result.violations.flatMap((v) =>
      v.nodes.map((n) => `${v.id} ${n.target.join(' ')}: ${[...n.any, ...n.all, ...n.none].map((a) => a.message).join('; ')}`),
    );
  }, selector ?? null);
}
