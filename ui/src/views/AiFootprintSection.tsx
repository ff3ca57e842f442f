// The results page's AI section: how much the AI tools keep on disk, a
// one-click clear of their throw-away caches (offered once their size is
// measured, confirmed in a dialog, and measured again afterwards), where each
// tool's conversations really live, and links to the AI services' own
// deletion pages. A failed or unanswered measurement, a failed clear and a
// page that would not open are each said where they happened.

import { createPortal } from 'preact/compat';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { callCommand, openUrl } from '../bridge';
import {
  CHATGPT_HOST,
  CLAUDE_HOST,
  cloudDeletionLinks,
  keptPills,
  laneOneCacheKinds,
  reportedCacheKinds,
} from '../data/aiFootprint';
import {
  createClearRunner,
  ESTIMATE_PENDING,
  estimateFrom,
  hasCacheToClear,
  installedTools,
  knownBytes,
  showsFootprint,
  type CacheEstimate,
} from '../lib/aiFootprint';
import { formatBytes, formatCount } from '../lib/format';
import { describeError, noAnswerText, stepBoundMs } from '../lib/scanFlow';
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

/** A page that could not be opened, and where its button sits. */
interface OpenFailure {
  url: string;
  error: string;
  /** A tool's key, or "links" for the Honesty band. */
  place: string;
}

/** Where a page could not be opened: the error and the address to open by hand. */
function OpenFailureNote({ failure, onDismiss }: { failure: OpenFailure; onDismiss: () => void }) {
  return (
    <div class="aif-open-failed" role="alert">
      <p>
        <strong>Could not open the page in your browser:</strong> <span class="mono">{failure.error}</span>. You can copy its
        address:
      </p>
      <div class="aif-open-failed-row">
        <input
          class="aif-open-failed-url mono"
          readOnly
          value={failure.url}
          aria-label="Address of the page"
          onFocus={(e) => e.currentTarget.select()}
        />
        <button type="button" class="btn-secondary aif-open-failed-close" onClick={onDismiss}>
          OK
        </button>
      </div>
    </div>
  );
}

export function AiFootprintSection({ scan }: AiFootprintSectionProps) {
  const drawn = showsFootprint(scan);
  const [estimate, setEstimate] = useState<CacheEstimate>(ESTIMATE_PENDING);
  const [clearing, setClearing] = useState(false);
  const [clearResult, setClearResult] = useState<ClearAiCachesResult | null>(null);
  const [clearError, setClearError] = useState<string | null>(null);
  const [openFailure, setOpenFailure] = useState<OpenFailure | null>(null);
  const [showPaths, setShowPaths] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const mounted = useRef(true);
  // Each measurement gets a number; only the latest one's answer is kept.
  const measurement = useRef(0);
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

  /**
   * Asks for the size of the caches; until it arrives the clear is not
   * offered. An answer that does not come within the step bound counts as a
   * failure, so the section never waits for good.
   */
  function measure() {
    const n = ++measurement.current;
    const settle = (next: CacheEstimate) => {
      if (!mounted.current || n !== measurement.current) return;
      measurement.current += 1; // later answers of this measurement are dropped
      setEstimate(next);
    };
    setEstimate(ESTIMATE_PENDING);
    const bound = stepBoundMs();
    setTimeout(() => settle({ status: 'failed', error: noAnswerText(bound) }), bound);
    callCommand('estimate_ai_cache_size').then(
      (bytes) => settle(estimateFrom(bytes)),
      (err: unknown) => settle({ status: 'failed', error: describeError(err) }),
    );
  }

  // A fresh estimate for every scan shown.
  useEffect(() => {
    if (!drawn) return;
    measure();
    return () => {
      measurement.current += 1;
    };
  }, [scan, drawn]);

  if (!drawn) return null;

  const bytes = knownBytes(estimate);
  const sizeText = bytes === null ? '…' : formatBytes(bytes);
  const tools = installedTools(scan);

  function openConfirm() {
    if (clearing || clearResult || runner.running || !hasCacheToClear(estimate)) return;
    setConfirmOpen(true);
  }

  async function confirmClear() {
    setConfirmOpen(false);
    if (runner.running) return;
    setClearing(true);
    setClearError(null);
    const outcome = await runner.run();
    if (!mounted.current) return;
    if (outcome.status === 'cleared') setClearResult(outcome.result);
    if (outcome.status === 'failed') setClearError(describeError(outcome.error));
    setClearing(false);
    // What is left now, after a clear or a failed one.
    if (outcome.status !== 'skipped') measure();
  }

  function openPage(url: string, place: string) {
    setOpenFailure(null);
    openUrl(url).catch((err: unknown) => {
      console.error('openUrl failed:', err);
      if (mounted.current) setOpenFailure({ url, error: describeError(err), place });
    });
  }

  const failureAt = (place: string) =>
    openFailure && openFailure.place === place ? <OpenFailureNote failure={openFailure} onDismiss={() => setOpenFailure(null)} /> : null;

  return (
    <section class="aif anim-hero-rise" style={{ '--delay': '700ms' }} aria-labelledby="aif-title" data-testid="ai-footprint">
      <header class="aif-header">
        <p class="aif-kicker">
          <span aria-hidden="true">🤖</span>
          <span>AI Conversation Footprint</span>
          <span class="aif-dot anim-blink-dot" aria-hidden="true" />
          {hasCacheToClear(estimate) && !clearResult && <span class="aif-safe">SAFE TO CLEAR</span>}
        </p>
        <h2 id="aif-title" class="headline aif-headline">
          {estimate.status === 'failed' ? (
            <>AI cache not measured.</>
          ) : bytes !== null && !hasCacheToClear(estimate) ? (
            <>
              Your AI cache is <span class="aif-brand" data-testid="ai-cache-estimate">{sizeText}</span>.
            </>
          ) : (
            <>
              Free up <span class="aif-brand" data-testid="ai-cache-estimate">{sizeText}</span> of AI cache.
            </>
          )}
          <br />
          Lose <span class="aif-brand">zero</span> conversations.
        </h2>
        <p class="aif-lede">
          Your AI tools keep <strong>{formatBytes(scan.total_disk_bytes ?? 0)}</strong> of app data on {deviceNoun} across{' '}
          <strong>{scan.installed_count}</strong> app{scan.installed_count === 1 ? '' : 's'}; the clear never touches it.
          {estimate.status === 'failed' ? (
            <> Their cache folders could not be measured this time.</>
          ) : (
            <>
              {' '}Their cache folders hold <strong>{sizeText}</strong> more: regenerable cache —{' '}
              <strong>not your conversations</strong>.
            </>
          )}{' '}
          The actual chats live on Anthropic’s and OpenAI’s servers (cloud apps) or in protected app data we never touch.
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
            {(scan.layout && scan.layout !== 'macos' && scan.cache_kinds
              ? reportedCacheKinds(scan.cache_kinds)
              : laneOneCacheKinds
            ).map((k) => (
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
          <AiFootprintClearPanel
            estimate={estimate}
            clearing={clearing}
            clearResult={clearResult}
            onClear={openConfirm}
            onMeasureAgain={measure}
          />
        </div>
        {clearError && (
          <div class="aif-clear-failed" role="alert" data-testid="ai-clear-failed">
            <strong>The clear did not finish:</strong> <span class="mono">{clearError}</span>. The size above was measured
            again afterwards; you can try the clear again.
          </div>
        )}
        <p class="aif-worst">
          Worst case: AI websites take <strong>1 extra second</strong> to load once. Then back to normal.{' '}
          <strong>Zero conversations affected.</strong>
        </p>
        {clearResult && clearResult.paths_cleared.length > 0 && (
          <AiFootprintClearedPaths paths={clearResult.paths_cleared} mac={!scan.layout || scan.layout === 'macos'} open={showPaths} onToggle={() => setShowPaths((v) => !v)} />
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
            <AiFootprintToolRow key={tool.key} tool={tool} onOpen={(url) => openPage(url, `tool:${tool.key}`)}>
              {failureAt(`tool:${tool.key}`)}
            </AiFootprintToolRow>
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
            <button key={service} type="button" class="aif-link" title={page.url} onClick={() => openPage(page.url, 'links')}>
              Delete on {page.host} →
            </button>
          ))}
        </div>
        {failureAt('links')}
      </div>

      {/* Drawn into the page's body so that no animated ancestor can clip it or hold it below the title bar. */}
      {confirmOpen &&
        createPortal(
          <CacheClearDialog
            totalBytes={bytes ?? 0}
            layout={scan.layout}
            folders={scan.cache_folders}
            onCancel={() => setConfirmOpen(false)} onConfirm={confirmClear} />,
          document.body,
        )}

      <footer class="aif-footer">
        <strong>The clear empties AI cache folders only; your AI conversations stay.</strong> We don’t sell fear — we sell a
        clean machine that keeps your AI smart.
      </footer>
    </section>
  );
}
