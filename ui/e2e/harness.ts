// Shared pieces of the browser tests: finding the server and chromium,
// starting `clearwarden serve` on a fixture home, and launching the browser.

import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser } from 'playwright-core';
import { makeHome } from './fixtures/make-home.mjs';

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
}

/** Starts the server with HOME pointing at a freshly made fixture home. */
export async function startServer(options: ServerOptions = {}): Promise<Server> {
  const home = mkdtempSync(join(tmpdir(), 'cw-ui-home-'));
  makeHome(home);
  const env = { ...process.env, HOME: home, TMPDIR: mkdtempSync(join(tmpdir(), 'cw-ui-tmp-')) };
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
      rmSync(env.TMPDIR, { recursive: true, force: true });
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
