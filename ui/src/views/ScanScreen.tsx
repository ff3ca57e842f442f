// Second screen: the scan running, drawn from the progress store. When the
// browser inventory or the score cannot be had it shows why, with a way back.

import { isUnreachable } from '../bridge';
import { scanCounters } from '../data/scanCounters';
import { scanStages } from '../data/scanStages';
import { deviceNoun, modelPhrase } from '../lib/platform';
import { scanPercent, scanStatusText, type ScanProgressState } from '../lib/scanProgress';
import type { ScanFailure } from '../lib/scanFlow';
import { CounterTile } from './CounterTile';
import { LiveLog } from './LiveLog';
import { Padlock } from './Padlock';
import { StageRow } from './StageRow';
import './ScanScreen.css';

interface ScanScreenProps {
  ready: boolean;
  progress: ScanProgressState;
  /** Set when the scan stopped for good. */
  failure?: ScanFailure | null;
  onBack?: () => void;
}

const FAILURE_TITLES: Record<ScanFailure['command'], string> = {
  scan_browsers: 'Clearwarden could not read your browsers.',
  privacy_score: 'Clearwarden could not compute your privacy score.',
};

/** The failure's heading and advice: a back end that cannot be reached is not a browser problem. */
function failureText(failure: ScanFailure, device: string): { title: string; hint: string } {
  if (isUnreachable(failure.detail)) {
    return {
      title: 'Clearwarden is not answering.',
      hint: `The page lost its connection to Clearwarden, so the scan stopped. Nothing was changed on ${device}. If you closed Clearwarden, start it again, then go back and run the scan.`,
    };
  }
  return {
    title: FAILURE_TITLES[failure.command],
    hint: `Nothing was changed on ${device}. You can go back and run the scan again.`,
  };
}

export function ScanScreen({ ready, progress, failure, onBack }: ScanScreenProps) {
  const percent = scanPercent(progress.stageStatus, ready);
  const status = scanStatusText(progress, ready);
  const failed = Boolean(failure);
  const said = failure ? failureText(failure, deviceNoun) : null;

  return (
    <main class={`scan${failed ? ' scan-failed' : ''}`} aria-busy={!failed}>
      <div class="scan-disc" aria-hidden="true" />

      <div class={`brand-tile${failed ? '' : ' brand-tile-live'}`} aria-hidden="true">
        <Padlock size={66} />
      </div>

      {failed ? (
        <p class="scan-kicker">Scan stopped</p>
      ) : (
        <p class="scan-kicker">
          <span class="scan-kicker-dot anim-blink-dot" aria-hidden="true" />
          Privacy Scan in Progress
        </p>
      )}

      {failed ? (
        <h1 class="headline scan-headline">The scan couldn’t finish.</h1>
      ) : (
        <h1 class="headline scan-headline">
          Scanning {deviceNoun}
          <span class="anim-caret-blink">…</span>
        </h1>
      )}

      <p class="scan-lede">
        Reading installed browsers, AI desktop apps, their caches and IndexedDB stores, and OS temp folders. Then sorting
        flagged hits with built-in rules, and with <strong>{modelPhrase}</strong> where it is available. Nothing leaves{' '}
        {deviceNoun}.
      </p>

      {!failed && (
        <div class="ai-pill anim-ai-shimmer">
          <span aria-hidden="true">🧠</span>
          <span class="ai-pill-name">On-device</span>
          <span class="ai-pill-text">classifier · 0 bytes sent to any server</span>
        </div>
      )}

      <div class="scan-counters">
        {scanCounters.map((c) => (
          <CounterTile key={c.count} label={c.label} value={progress.counts[c.count]} />
        ))}
      </div>

      {failure ? (
        <div class="scan-error" role="alert">
          <div class="scan-error-title">{said?.title}</div>
          <div class="scan-error-detail mono">{failure.detail}</div>
          <p class="scan-error-hint">{said?.hint}</p>
          <button type="button" class="btn-primary scan-error-back" onClick={onBack}>
            ← Back to start
          </button>
        </div>
      ) : (
        <div class="scan-progress">
          <div class="scan-status-row">
            <span class="scan-status mono" data-testid="scan-status">
              {status}
            </span>
            <span class="scan-percent display-num" data-testid="scan-percent">
              {percent}%
            </span>
          </div>
          <div
            class="progress-track"
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
            aria-label="Scan progress"
          >
            <div class="progress-fill" style={{ width: `${percent}%` }}>
              <span class="sheen" aria-hidden="true" />
            </div>
          </div>
        </div>
      )}

      {/* Stages and the live log side by side on wider windows, so both stay in view. */}
      <div class="scan-track">
        <ol class="stage-list">
          {scanStages.map((stage) => (
            <StageRow key={stage.key} stage={stage} status={progress.stageStatus[stage.key]} />
          ))}
        </ol>

        <LiveLog feed={progress.feed} />
      </div>

      <p class="scan-footnote">🔒 Your data is being read, never written. No network calls. No telemetry.</p>
    </main>
  );
}
