#!/usr/bin/env node
// A stand-in for `clearwarden serve` for working on the interface without the
// back end: serves ui/dist/index.html and answers the same HTTP bridge with
// sample records, sending a realistic run of "scan-progress" events.
//
//   node e2e/mock-server.mjs [--port N] [--fail cmd,cmd] [--slow]
//
// Prints "http://127.0.0.1:PORT/?token=TOKEN" like the real server.

import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sampleResults } from './fixtures/sample-results.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const opt = (name) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : undefined;
};
const port = Number(opt('--port') ?? 0);
const failing = new Set((opt('--fail') ?? '').split(',').filter(Boolean));
const pace = argv.includes('--slow') ? 4 : 1;
const token = randomBytes(12).toString('hex');
const page = readFileSync(join(here, '..', 'dist', 'index.html'));
const clients = new Set();

function emit(payload) {
  const text = `event: scan-progress\ndata: ${JSON.stringify(payload)}\n\n`;
  for (const res of clients) res.write(text);
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms * pace));

async function play(stage, title, steps) {
  emit({ stage, status: 'started', label: title });
  for (const step of steps) {
    await wait(step.after ?? 120);
    emit({ stage, status: 'active', ...step.event });
  }
  await wait(80);
  emit({ stage, status: 'done' });
}

const scripts = {
  async scan_browsers() {
    const browsers = ['Chrome', 'Microsoft Edge', 'Brave'];
    const steps = [];
    let urls = 0;
    let cookies = 0;
    for (const b of browsers) {
      for (const path of ['History database', 'Cookie jar', 'Login store', 'Form-data store']) {
        steps.push({ event: { label: b, path } });
      }
      urls += 1800;
      cookies += 640;
      steps.push({ event: { counts: { urls, cookies, passwords: 12, trackers: 210 } } });
    }
    steps.push({ event: { label: 'Safari', path: 'History database' } });
    steps.push({ event: { counts: { urls: urls + 900, cookies, passwords: 12, trackers: 210 } } });
    await play('browsers', 'Browser histories', steps);
  },
  async classify_history() {
    await play('url_classify', 'URL sensitivity classifier', [
      { event: { label: 'Chrome', path: 'History database' }, after: 300 },
      { event: { label: 'Microsoft Edge', path: 'History database' } },
      { event: { counts: { urls: 6300 } }, after: 600 },
    ]);
  },
  async scan_ai_history() {
    await play('ai_history', 'AI conversation caches', [
      { event: { label: 'Claude Code (CLI)', path: 'App data dir' } },
      { event: { label: 'Claude Desktop', path: 'App data dir' } },
      { event: { label: 'ChatGPT Desktop', path: 'App data dir' } },
      { event: { label: 'Cursor IDE', path: 'App data dir' } },
      { event: { counts: { files: 42 } } },
    ]);
  },
  async classify_ai_prompts() {
    await play('ai_prompts', 'AI prompt classifier', [{ event: { counts: { files: 318, ai_prompts: 5 } }, after: 1500 }]);
  },
  async privacy_score() {
    await play('score', 'Computing privacy score', [{ event: { counts: { privacy_score: sampleResults.privacy_score } } }]);
  },
};

async function answer(cmd, args) {
  if (failing.has(cmd)) {
    await wait(300);
    return { ok: false, error: `${cmd} failed: simulated failure` };
  }
  if (scripts[cmd]) await scripts[cmd](args);
  if (cmd in sampleResults) return { ok: true, value: sampleResults[cmd] };
  if (['start_window_drag', 'tray_hide_window'].includes(cmd)) return { ok: true, value: null };
  if (cmd === 'erase_browser_data') {
    const dry = args?.dryRun === true;
    const profile = (browser, path, deleted) => ({ browser, profile: path, outcome: dry ? 'would_erase' : 'erased', deleted, message: '' });
    return {
      ok: true,
      value: {
        dry_run: dry,
        profiles: [
          profile('Chrome', '/Users/sample/Library/Application Support/Google/Chrome/Default', { history: 1200, cookies_third_party: 48, cookies_first_party: 310, search_history: 22, autofill: 64 }),
          { browser: 'Firefox', profile: '/Users/sample/Library/Application Support/Firefox/Profiles/ab12.default-release', outcome: 'refused', deleted: {}, message: 'close Firefox first' },
        ],
        skipped: [{ browser: 'Firefox', profile: '/Users/sample/Library/Application Support/Firefox/Profiles/ab12.default-release', reason: 'close Firefox first' }],
        backup: dry ? null : '/Users/sample/Library/Application Support/Clearwarden/backups/2026-12-15_10-30-00',
      },
    };
  }
  // No backups until a test lays some out through its own routes.
  if (cmd === 'list_erase_backups') return { ok: true, value: [] };
  if (cmd === 'restore_erase_backup' || cmd === 'delete_erase_backup') return { ok: false, error: `no backup called ${args?.name}` };
  // Like the real server on this platform: no classifier helper.
  if (cmd === 'fm_classifier_status') return { ok: true, value: { sidecar_present: false, model_available: false, error: 'sidecar binary not found' } };
  return { ok: false, error: `unknown command ${cmd}` };
}

const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (url.searchParams.get('token') !== token) {
    res.writeHead(403).end('forbidden');
    return;
  }
  if (req.method === 'GET' && url.pathname === '/') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
    return;
  }
  if (req.method === 'GET' && url.pathname === '/api/events') {
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache', Connection: 'keep-alive' });
    res.write(': open\n\n');
    clients.add(res);
    req.on('close', () => clients.delete(res));
    return;
  }
  const call = url.pathname.match(/^\/api\/call\/(.+)$/);
  if (req.method === 'POST' && call) {
    let body = '';
    for await (const chunk of req) body += chunk;
    const result = await answer(decodeURIComponent(call[1]), body ? JSON.parse(body) : {});
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(result));
    return;
  }
  res.writeHead(404).end('not found');
});

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/?token=${token}`);
});
