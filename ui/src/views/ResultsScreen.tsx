// Third screen: everything one scan found. The header and the score are in
// place; the sections below them (totals, browsers, AI footprint, prompts,
// flagged history, recent browsing, top sites, searches, trackers, closing
// panel) plug into the marked slot.

import type { AiHistoryScan, AiPromptScan, ClassificationResult, MultiScan } from '../types';
import './ResultsScreen.css';

export interface ResultsScreenProps {
  scan: MultiScan;
  score: number;
  urlClassification: ClassificationResult | null;
  aiHistory: AiHistoryScan | null;
  aiPrompts: AiPromptScan | null;
  onErase: () => void;
  onRescan: () => void;
}

export function ResultsScreen({ scan, score, onErase, onRescan }: ResultsScreenProps) {
  const installed = (scan.browsers ?? []).filter((b) => b.installed);
  const count = scan.installed_count ?? installed.length;

  return (
    <main class="results">
      <header class="results-header">
        <div>
          <p class="eyebrow results-eyebrow">Scan complete</p>
          <h1 class="headline results-headline">Here’s what we found.</h1>
          <p class="results-scanned">
            Scanned {count} browser{count === 1 ? '' : 's'}:{' '}
            <strong>{installed.length > 0 ? installed.map((b) => b.browser).join(' · ') : 'none detected'}</strong>
          </p>
        </div>
        <div class="results-actions">
          <button type="button" class="link-button" onClick={onRescan}>
            Re-run scan ↻
          </button>
          <button type="button" class="btn-primary results-wipe" onClick={onErase}>
            CUSTOMIZE &amp; WIPE <span class="results-wipe-arrow">→</span>
            <span class="sheen" aria-hidden="true" />
          </button>
        </div>
      </header>

      <section class="results-score" aria-label="Privacy score">
        <p class="eyebrow">Privacy Score</p>
        <p class="results-score-value display-num" data-testid="privacy-score">
          {score}
          <span class="results-score-max">/ 100</span>
        </p>
      </section>

      {/* Result sections go here, in page order. */}
    </main>
  );
}
