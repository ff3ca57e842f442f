// Third screen: everything one scan found, as one scrolling page — header,
// score and totals, each browser, the AI sections, recent browsing, top
// sites, searches, tracking companies and the closing call to erase.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { deriveResults } from '../lib/results';
import { closingLines, plural, statCards } from '../lib/resultsText';
import type { LeftOut } from '../lib/scanFlow';
import { sensitiveTexts } from '../lib/sensitive';
import type { AiHistoryScan, AiPromptScan, ClassificationResult, FmClassifierStatus, MultiScan, SecretScan } from '../types';
import { AiFootprintSection } from './AiFootprintSection';
import { AiPromptsSection } from './AiPromptsSection';
import { BrowserCard } from './BrowserCard';
import { ClosingPanel } from './ClosingPanel';
import { EraseBackupsSection } from './EraseBackupsSection';
import { FlaggedHistorySection } from './FlaggedHistorySection';
import { KeptTracesSection } from './KeptTracesSection';
import { RecentBrowsingSection } from './RecentBrowsingSection';
import { RecentSearchesSection } from './RecentSearchesSection';
import { ScoreCard } from './ScoreCard';
import { SecretsSection } from './SecretsSection';
import { RevealAllSwitch, SensitiveProvider } from './Sensitive';
import { SectionTitle } from './SectionTitle';
import { StatCard } from './StatCard';
import { TopSitesSection } from './TopSitesSection';
import { TrackersSection } from './TrackersSection';
import './ResultsScreen.css';

export interface ResultsScreenProps {
  scan: MultiScan;
  score: number;
  urlClassification: ClassificationResult | null;
  aiHistory: AiHistoryScan | null;
  aiPrompts: AiPromptScan | null;
  /** Keys and passwords in plain text (masked); absent when the step was left out. */
  secrets?: SecretScan | null;
  /** Steps of the scan that failed or did not answer in time. */
  leftOut?: readonly LeftOut[];
  /** The on-device model's status, when it was asked for. */
  classifier?: FmClassifierStatus | null;
  onErase: () => void;
  onRescan: () => void;
}

/** What each step that can be left out would have shown. */
const LEFT_OUT_NAMES: Record<LeftOut['command'], string> = {
  classify_history: 'the sensitive-history check',
  scan_ai_history: 'the AI tool inventory',
  classify_ai_prompts: 'the AI prompt scan',
  scan_secrets: 'the search for keys and passwords',
};

export function ResultsScreen({ scan, score, urlClassification, aiHistory, aiPrompts, secrets = null, leftOut = [], classifier, onErase, onRescan }: ResultsScreenProps) {
  const data = useMemo(() => deriveResults(scan), [scan]);
  const { installed } = data;
  const count = scan.installed_count ?? installed.length;
  const [revealAll, setRevealAll] = useState(false);
  // Focus goes to the heading when the results arrive, so keys and screen readers start at the top.
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus({ preventScroll: true }), []);
  const texts = useMemo(() => sensitiveTexts(urlClassification, aiPrompts), [urlClassification, aiPrompts]);

  return (
    <SensitiveProvider value={{ revealAll, setRevealAll, texts }}>
    <main class="results">
      <header class="results-header">
        <div class="results-header-text">
          <p class="eyebrow results-eyebrow">Scan complete</p>
          <h1 class="headline results-headline" ref={heading} tabIndex={-1}>
            Here’s what we found.
          </h1>
          <p class="results-scanned" data-testid="scanned-line">
            Scanned {count} {plural(count, 'browser')}:{' '}
            <strong>{installed.length > 0 ? installed.map((b) => b.browser).join(' · ') : 'none detected'}</strong>
          </p>
        </div>
        <div class="results-actions">
          <button type="button" class="link-button results-rescan" onClick={onRescan}>
            Re-run scan ↻
          </button>
          <button type="button" class="btn-primary results-wipe" onClick={onErase}>
            CUSTOMIZE &amp; WIPE <span class="results-wipe-arrow">→</span>
            <span class="sheen" aria-hidden="true" />
          </button>
          <RevealAllSwitch />
        </div>
      </header>

      {leftOut.length > 0 && (
        <div class="results-left-out" role="status" data-testid="left-out">
          <p>
            <strong>Not in this report:</strong>{' '}
            {leftOut.map((l, i) => (
              <span key={l.command}>
                {i > 0 && '; '}
                {LEFT_OUT_NAMES[l.command]} <span class="results-left-out-reason mono">({l.reason})</span>
              </span>
            ))}
            . Everything else below is complete.
          </p>
          <button type="button" class="link-button" onClick={onRescan}>
            Run the scan again ↻
          </button>
        </div>
      )}

      <div class="results-overview">
        <ScoreCard score={score} scan={scan} />
        <div class="results-stats" data-section="totals">
          {statCards(scan, data).map((card) => (
            <StatCard key={card.label} {...card} />
          ))}
        </div>
      </div>

      {installed.length > 1 && (
        <section class="results-section results-browsers" aria-labelledby="by-browser-title" data-section="by-browser">
          <SectionTitle id="by-browser-title">By browser</SectionTitle>
          <div class="browser-grid">
            {installed.map((b, i) => (
              <BrowserCard key={b.browser} browser={b} index={i} />
            ))}
          </div>
        </section>
      )}

      {aiHistory && <AiFootprintSection scan={aiHistory} />}

      <AiPromptsSection scan={aiPrompts} browsers={data.checked} classifier={classifier} aiHistory={aiHistory} />
      <SecretsSection scan={secrets} />
      <FlaggedHistorySection result={urlClassification} classifier={classifier} />
      <RecentBrowsingSection entries={data.recentDomains} />
      <TopSitesSection sites={data.topSites} />
      <RecentSearchesSection searches={data.searches} />
      <TrackersSection groups={data.trackerCompanyGroups} />
      <KeptTracesSection browsers={installed} />
      <ClosingPanel traces={data.traces} lines={closingLines(scan, data)} checked={data.checked} installed={installed.length} onErase={onErase} />
      <EraseBackupsSection onRescan={onRescan} />
    </main>
    </SensitiveProvider>
  );
}
