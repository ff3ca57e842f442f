// The results page's AI section: how much the AI tools keep on disk, a
// one-click clear of their throw-away caches (after confirmation), where each
// tool's conversations really live, and links to the AI services' own
// deletion pages.

import { createPortal } from 'preact/compat';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { callCommand, openUrl } from '../bridge';
import { CHATGPT_HOST, CLAUDE_HOST, cloudDeletionLinks, keptPills, laneOneCacheKinds } from '../data/aiFootprint';
import { createClearRunner, installedTools, showsFootprint } from '../lib/aiFootprint';
import { formatBytes, formatCount } from '../lib/format';
import { deviceNoun } from '../lib/platform';
import type { AiHistoryScan, ClearAiCachesResult } from '../types';
import { AiFootprintClearedPaths } from './AiFootprintClearedPaths';
import { AiFootprintClearPanel } from './AiFootprintClearPanel';
import { AiFootprintToolRow } from './AiFootprintToolRow';
import { CacheClearDialog } from './CacheClearDialog';
import './AiFootprintSection.css';

interface AiFootprintSectionProps {
  scan: AiHistoryScan | null;
}

/** Opens an AI service's page in the default browser; a failure is only logged. */
export function openServicePage(url: string): void {
  openUrl(url).catch((err) => console.error('openUrl failed:', err));
}

export function AiFootprintSection({ scan }: AiFootprintSectionProps) {
  const drawn = showsFootprint(scan);
  const [estimate, setEstimate] = useState<number | null>(null);
  const [clearing, setClearing] = useState(false);
  const [clearResult, setClearResult] = useState<ClearAiCachesResult | null>(null);
  const [showPaths, setShowPaths] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const mounted = useRef(true);
  const runner = useMemo(
    () => createClearRunner(() => callCommand('clear_ai_caches'), (message, err) => console.error(message, err)),
    [],
  );

  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // A fresh estimate for every scan shown; a failure counts as nothing to clear.
  useEffect(() => {
    if (!drawn) return;
    let live = true;
    setEstimate(null);
    callCommand('estimate_ai_cache_size').then(
      (bytes) => live && setEstimate(typeof bytes === 'number' && Number.isFinite(bytes) ? bytes : 0),
      () => live && setEstimate(0),
    );
    return () => {
      live = false;
    };
  }, [scan, drawn]);

  if (!drawn) return null;

  const sizeText = estimate === null ? '…' : formatBytes(estimate);
  const tools = installedTools(scan);

  function openConfirm() {
    if (clearing || clearResult || runner.running) return;
    setConfirmOpen(true);
  }

  async function confirmClear() {
    setConfirmOpen(false);
    if (runner.running) return;
    setClearing(true);
    const outcome = await runner.run();
    if (!mounted.current) return;
    if (outcome.status === 'cleared') setClearResult(outcome.result);
    setClearing(false);
  }

  return (
    <section class="aif anim-hero-rise" style={{ '--delay': '700ms' }} aria-labelledby="aif-title" data-testid="ai-footprint">
      <header class="aif-header">
        <p class="aif-kicker">
          <span aria-hidden="true">🤖</span>
          <span>AI Conversation Footprint</span>
          <span class="aif-dot anim-blink-dot" aria-hidden="true" />
          <span class="aif-safe">SAFE TO CLEAR</span>
        </p>
        <h2 id="aif-title" class="headline aif-headline">
          Free up <span class="aif-brand" data-testid="ai-cache-estimate">{sizeText}</span> of AI cache.
          <br />
          Lose <span class="aif-brand">zero</span> conversations.
        </h2>
        <p class="aif-lede">
          Your AI tools are eating <strong>{formatBytes(scan.total_disk_bytes ?? 0)}</strong> on {deviceNoun} across{' '}
          <strong>{scan.installed_count}</strong> app{scan.installed_count === 1 ? '' : 's'}. Most of it is regenerable cache
          —{' '}<strong>not your conversations</strong>. The actual chats live on Anthropic’s and OpenAI’s servers (cloud
          apps) or in protected app data we never touch.
        </p>
        <ul class="aif-pills">
          <li>
            ✓ <strong>{formatCount(scan.total_conversations ?? 0)}</strong> conversations preserved
          </li>
          {keptPills.map((p) => (
            <li key={p}>{p}</li>
          ))}
        </ul>
      </header>

      <div class="aif-lane aif-lane1">
        <p class="aif-lane-heading aif-lane-heading-green">{'✅ \u00a0 Lane 1 · Safe cache · One click'}</p>
        <h3 class="headline aif-lane-title">The instant win.</h3>
        <div class="aif-panel">
          <ul class="aif-kinds">
            {laneOneCacheKinds.map((k) => (
              <li key={k.name}>
                <span class="aif-tick" aria-hidden="true">
                  ✓
                </span>
                <span>
                  <strong>{k.name}</strong>
                  {k.note && <span class="aif-kind-note"> {k.note}</span>}
                </span>
              </li>
            ))}
          </ul>
          <AiFootprintClearPanel estimate={estimate} clearing={clearing} clearResult={clearResult} onClear={openConfirm} />
        </div>
        <p class="aif-worst">
          Worst case: AI websites take <strong>1 extra second</strong> to load once. Then back to normal.{' '}
          <strong>Zero conversations affected.</strong>
        </p>
        {clearResult && clearResult.paths_cleared.length > 0 && (
          <AiFootprintClearedPaths paths={clearResult.paths_cleared} open={showPaths} onToggle={() => setShowPaths((v) => !v)} />
        )}
      </div>

      <div class="aif-lane aif-lane2">
        <p class="aif-lane-heading aif-lane-heading-amber">{'⚠️ \u00a0 Lane 2 · What we found · Per tool'}</p>
        <h3 class="headline aif-lane-title">The conversations themselves.</h3>
        <p class="aif-lane-note">
          For each tool: where the data actually lives + how to remove it without nuking the useful stuff.
        </p>
        <ul class="aif-tools">
          {tools.map((tool) => (
            <AiFootprintToolRow key={tool.key} tool={tool} onOpen={openServicePage} />
          ))}
        </ul>
      </div>

      <div class="aif-honesty">
        <p class="aif-lane-heading">{'🔗 \u00a0 Honesty · The cloud'}</p>
        <p class="aif-honesty-text">
          We can’t sign into {CHATGPT_HOST} or {CLAUDE_HOST} on your behalf — only YOU can. Anthropic, OpenAI, Cursor, and
          GitHub keep your conversations on their servers and only their delete buttons can scrub them.{' '}
          <strong>We just put you one click away.</strong>
        </p>
        <div class="aif-links">
          {cloudDeletionLinks.map(({ service, page }) => (
            <button key={service} type="button" class="aif-link" title={page.url} onClick={() => openServicePage(page.url)}>
              Delete on {page.host} →
            </button>
          ))}
        </div>
      </div>

      {/* Drawn into the page's body so that no animated ancestor can clip it or hold it below the title bar. */}
      {confirmOpen &&
        createPortal(
          <CacheClearDialog totalBytes={estimate ?? 0} onCancel={() => setConfirmOpen(false)} onConfirm={confirmClear} />,
          document.body,
        )}

      <footer class="aif-footer">
        <strong>First privacy tool that distinguishes AI cache from AI conversations.</strong> We don’t sell fear — we sell a
        clean machine that keeps your AI smart.
      </footer>
    </section>
  );
}
