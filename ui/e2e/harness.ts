// Shared pieces of the browser tests: finding the server and chromium,
// starting `clearwarden serve` on a fixture home, and launching the browser.

import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { makeHome, makeLinuxHome } from './fixtures/make-home.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '..', '..');
export const artifactsDir = join(repoRoot, 'test-artifacts', 'ui');
export const CHROMIUM = '/usr/bin/chromium';
export const binary = process.env.CW_BIN ?? join(repoRoot, 'build', 'clearwarden');
/** Set CW_E2E_MOCK=1 to run against the stand-in server while the real one is unavailable. */
export const useMock = process.env.CW_E2E_MOCK === '1';

/** Why the browser tests cannot run here, or null when they can. */
export function unavailableReason(): string | null {
  if (!existsSync(CHROMIUM)) return `${CHROMIUM} is missing (scripts/setup installs it)`;
  if (useMock) return existsSync(join(here, '..', 'dist', 'index.html')) ? null : 'ui/dist is missing: run npm run build';
  if (!existsSync(binary)) return `${binary} is not built`;
  const usage = spawnSync(binary, ['--help'], { encoding: 'utf8', timeout: 10_000 });
  const text = `${usage.stdout ?? ''}${usage.stderr ?? ''}`;
  if (!/\bserve\b/.test(text)) return `${binary} has no "serve" subcommand yet`;
  return null;
}

export interface Server {
  url: string;
  home: string;
  stop(): Promise<void>;
}

const URL_LINE = /^(http:\/\/127\.0\.0\.1:\d+\/\?token=\S+)\s*$/m;

export interface ServerOptions {
  /** Another copy of the program to serve from (the installer decides by its path). */
  binary?: string;
  /** The layout the fixture home is shaped like (the Mac's unless told). */
  layout?: 'macos' | 'linux';
}

/** Starts the server with HOME pointing at a freshly made fixture home. */
export async function startServer(options: ServerOptions = {}): Promise<Server> {
  const home = mkdtempSync(join(tmpdir(), 'cw-ui-home-'));
  const layout = options.layout ?? 'macos';
  if (layout === 'linux') makeLinuxHome(home);
  else makeHome(home);
  const tmp = mkdtempSync(join(tmpdir(), 'cw-ui-tmp-'));
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home, CLEARWARDEN_LAYOUT: layout, TMPDIR: tmp };
  // A Linux home keeps its settings and caches where the XDG defaults say.
  for (const name of ['XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME']) delete env[name];
  const child: ChildProcess = useMock
    ? spawn(process.execPath, [join(here, 'mock-server.mjs')], { env, stdio: ['ignore', 'pipe', 'pipe'] })
    : spawn(options.binary ?? binary, ['serve'], { env, stdio: ['ignore', 'pipe', 'pipe'] });

  let output = '';
  const url = await new Promise<string>((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error(`server printed no address within 20 s:\n${output}`)), 20_000);
    const onData = (chunk: Buffer) => {
      output += chunk.toString();
      const m = output.match(URL_LINE);
      if (m) {
        clearTimeout(timer);
        resolveUrl(m[1]);
      }
    };
    child.stdout!.on('data', onData);
    child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`server exited with ${code} before printing its address:\n${output}`));
    });
  });

  return {
    url,
    home,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
      }
      rmSync(home, { recursive: true, force: true });
      rmSync(tmp, { recursive: true, force: true });
    },
  };
}

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export function artifactPath(name: string): string {
  mkdirSync(artifactsDir, { recursive: true });
  return join(artifactsDir, name);
}

export interface PageOptions {
  width: number;
  height: number;
  reducedMotion?: 'reduce' | 'no-preference';
  /** The colour scheme the page is shown in (light unless told). */
  colorScheme?: 'light' | 'dark';
  /** Shortens the bound of scan steps and the cache estimate (ms). */
  stepTimeoutMs?: number;
  /** Runs before the page is loaded, e.g. to intercept calls. */
  before?: (page: Page) => Promise<unknown>;
}

export interface OpenedPage {
  page: Page;
  /** Uncaught errors of the page. */
  errors: string[];
  close: () => Promise<void>;
}

/**
 * Opens the interface of `server` in a fresh browser context. Nothing may
 * leave the machine: requests to any other address are refused.
 */
export async function openServerPage(browser: Browser, server: Server, options: PageOptions): Promise<OpenedPage> {
  const context = await browser.newContext({
    viewport: { width: options.width, height: options.height },
    reducedMotion: options.reducedMotion ?? 'no-preference',
    colorScheme: options.colorScheme ?? 'light',
  });
  if (options.stepTimeoutMs !== undefined) {
    await context.addInitScript((ms: number) => {
      (window as unknown as { __cwStepTimeoutMs: number }).__cwStepTimeoutMs = ms;
    }, options.stepTimeoutMs);
  }
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const origin = new URL(server.url).origin;
  await page.route('**/*', (route) => {
    const url = route.request().url();
    return url.startsWith(origin) || url.startsWith('data:') ? route.fallback() : route.abort();
  });
  if (options.before) await options.before(page);
  await page.goto(server.url);
  return { page, errors, close: () => context.close() };
}

/**
 * One display frame of the page: whether a finite CSS animation or transition
 * (one still in its delay included) is running, and whether the page's markup
 * (the count-ups' figures, the arc's drawing, inline styles) differs from the
 * last frame this looked at. Endless animations (a spinner) do not count.
 */
function nextFrame(): Promise<{ moving: boolean; changed: boolean }> {
  return new Promise((resolveFrame) =>
    requestAnimationFrame(() => {
      const moving = document
        .getAnimations()
        .some((a) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime ?? 0));
      const markup = document.body.innerHTML;
      const seen = window as unknown as { __cwLastMarkup?: string };
      const changed = seen.__cwLastMarkup !== markup;
      seen.__cwLastMarkup = markup;
      resolveFrame({ moving, changed });
    }),
  );
}

/** Waits for a display frame in which no finite animation or transition runs. */
export async function animationsFinished(page: Page): Promise<void> {
  while ((await page.evaluate(nextFrame)).moving);
}

/**
 * Waits until the page has stopped moving, so a screenshot or a check that
 * something is absent sees the finished state: its fonts are loaded, no finite
 * animation runs and its markup has stayed the same for `frames` display
 * frames in a row (the count-ups run on frames, without CSS). Waits for
 * these events, never for a fixed time.
 */
export async function settled(page: Page, frames = 6): Promise<void> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  for (let still = 0; still < frames; ) {
    const frame = await page.evaluate(nextFrame);
    still = frame.moving || frame.changed ? 0 : still + 1;
  }
}


/**
 * Sentences that said more than the program does (it neither scrubs nor
 * exits, has no auto-clean, counts history entries rather than sites, and
 * measured no "30 seconds" or "<8s"); no screen may show them again.
 */
export const UNKEPT_CLAIMS =
  /scrubs your tracks|and exits|auto-clean|sites you visited|30 seconds|First privacy tool|Cleared via cache|profiling you|inspected in <|another app catalogs|ever typed/;
