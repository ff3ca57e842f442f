// The wire contract between the back end and the page: every command of the
// back end's table runs on a fixture home (each layout), and its answer must
// match the page's TypeScript type for it, turned into a JSON Schema that
// allows no member the type does not declare. The table's names and the
// page's command names must be the same set.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Ajv from 'ajv';
import { createGenerator } from 'ts-json-schema-generator';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { defaultEraseSelection } from '../src/lib/eraseSelection';
import type { EraseBackup } from '../src/types';
import { addAiCaches } from './fixtures/ai-caches';
import { enrichHome } from './fixtures/enrich-home.mjs';
import { makeHome, makeLinuxHome } from './fixtures/make-home.mjs';
import { binary, repoRoot, unavailableReason, useMock } from './harness';

const reason = useMock ? 'the contract needs the real back end' : unavailableReason();
if (reason) console.warn(`wire contract tests skipped: ${reason}`);

/** Commands that act on a window or the desktop: run without one, they must refuse, never answer. */
const NEEDS_A_HOST = new Set(['start_window_drag', 'tray_hide_window', 'plugin:opener|open_url']);

/** The page's calls that go beside the command table. */
const PAGE_EXTRA = ['plugin:opener|open_url'];

function schemaOf(type: string) {
  return createGenerator({
    path: join(repoRoot, 'ui', 'src', 'types.ts'),
    tsconfig: join(repoRoot, 'ui', 'tsconfig.json'),
    type,
    skipTypeCheck: true,
    additionalProperties: false,
  }).createSchema(type);
}

function call(home: string, layout: string, name: string, args: unknown = {}): { ok: boolean; value: unknown; error: string } {
  const r = spawnSync(binary, ['--layout', layout, '--home', home, 'call', name, JSON.stringify(args)], {
    encoding: 'utf8',
    timeout: 120_000,
    env: { ...process.env, HOME: home, TMPDIR: home },
  });
  if (r.status !== 0) return { ok: false, value: null, error: r.stderr.trim() };
  return { ok: true, value: JSON.parse(r.stdout), error: '' };
}

function commandTable(): string[] {
  const r = spawnSync(binary, ['call', '--list'], { encoding: 'utf8' });
  expect(r.status).toBe(0);
  return r.stdout.split('\n').filter(Boolean);
}

describe.skipIf(reason !== null)('wire contract', () => {
  const results = schemaOf('CommandResults');
  const argsSchema = schemaOf('CommandArgs');
  const ajv = new Ajv({ allErrors: true, strict: false });
  ajv.addSchema(results, 'results');
  ajv.addSchema(argsSchema, 'args');
  const properties = (schema: typeof results, name: string) =>
    Object.keys((schema.definitions![name] as { properties: Record<string, unknown> }).properties);
  const homes: string[] = [];

  afterAll(() => {
    for (const h of homes) rmSync(h, { recursive: true, force: true });
  });

  it('names the same commands in the back end’s table and in the page', () => {
    const table = commandTable();
    const page = properties(results, 'CommandResults');
    expect([...page, ...PAGE_EXTRA].sort()).toEqual([...table].sort());
    expect(properties(argsSchema, 'CommandArgs').sort()).toEqual([...page].sort());
  });

  describe.each(['macos', 'linux'] as const)('on the %s layout', (layout) => {
    let home: string;
    beforeAll(() => {
      home = mkdtempSync(join(tmpdir(), `cw-contract-${layout}-`));
      homes.push(home);
      if (layout === 'linux') makeLinuxHome(home);
      else {
        makeHome(home);
        enrichHome(home);
        addAiCaches(home);
      }
    });

    it('answers every command with a value of the page’s type for it', () => {
      const scan = call(home, layout, 'scan_browsers');
      expect(scan.ok).toBe(true);
      /** Arguments for commands that take any; each must match the page's argument type. */
      const args: Record<string, unknown> = {
        privacy_score: { scan: scan.value },
        classify_history: { topN: 8 },
        classify_ai_prompts: { topN: 8, useFm: false },
        erase_browser_data: {
          // The dialog's own starting selection, with one site kept.
          selection: { ...defaultEraseSelection([]), keep_signed_in_hosts: ['github.com'] },
          dryRun: true,
        },
        'plugin:opener|open_url': { url: 'https://127.0.0.1:9/' },
      };
      // A real erase first, so that there is a backup to list, restore and delete.
      const erased = call(home, layout, 'erase_browser_data', { ...(args.erase_browser_data as object), dryRun: false });
      expect(erased.ok).toBe(true);
      const answers: Record<string, unknown> = {};
      const backupName = () => (answers.list_erase_backups as EraseBackup[] | undefined)?.[0]?.name ?? '';
      const problems: string[] = [];
      for (const name of commandTable()) {
        if (name === 'restore_erase_backup' || name === 'delete_erase_backup') args[name] = { name: backupName() };
        // The installer copies into an applications folder; this system has none to copy into.
        if (name === 'install_to_applications' && existsSync('/Applications')) continue;
        const given = args[name] ?? {};
        if (!NEEDS_A_HOST.has(name)) {
          const validArgs = ajv.validate({ $ref: `args#/definitions/CommandArgs/properties/${name}` }, given);
          if (!validArgs) problems.push(`${name} arguments: ${ajv.errorsText()}`);
        }
        const answer = call(home, layout, name, given);
        if (NEEDS_A_HOST.has(name)) {
          if (answer.ok) problems.push(`${name} answered without a window: ${JSON.stringify(answer.value)}`);
          continue;
        }
        if (!answer.ok) {
          // Refusals the page expects: installing from outside an app bundle, or where there is nothing to install into.
          if (name === 'install_to_applications' && /no applications folder|enclosing \.app bundle/.test(answer.error)) continue;
          problems.push(`${name} failed: ${answer.error}`);
          continue;
        }
        answers[name] = answer.value;
        const valid = ajv.validate({ $ref: `results#/definitions/CommandResults/properties/${name}` }, answer.value);
        if (!valid) problems.push(`${name}: ${ajv.errorsText(ajv.errors, { separator: '\n  ' })}`);
      }
      expect(problems).toEqual([]);
      // The backup's own commands were answered, not skipped.
      expect(backupName()).not.toBe('');
      expect(Object.keys(answers)).toEqual(expect.arrayContaining(['restore_erase_backup', 'delete_erase_backup']));
    });
  });
});
