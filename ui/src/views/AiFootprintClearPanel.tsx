// The right side of the AI cache panel: the clear button with the estimate
// (held disabled until the estimate is measured), "All clean" when there is
// nothing worth wiping, that the caches could not be measured (with a retry),
// or the "Done" box with what a clear freed.

import { clearPanel, type CacheEstimate } from '../lib/aiFootprint';
import { formatBytes, formatCount } from '../lib/format';
import type { ClearAiCachesResult } from '../types';

interface AiFootprintClearPanelProps {
  estimate: CacheEstimate;
  clearing: boolean;
  clearResult: ClearAiCachesResult | null;
  onClear: () => void;
  onMeasureAgain: () => void;
}

export function AiFootprintClearPanel({ estimate, clearing, clearResult, onClear, onMeasureAgain }: AiFootprintClearPanelProps) {
  const panel = clearPanel(estimate, clearResult);

  if (panel === 'done' && clearResult) {
    return (
      <div class="aif-result aif-done" role="status" data-testid="ai-cache-done">
        <p class="aif-result-title">Done</p>
        <p class="display-num aif-done-bytes">{formatBytes(clearResult.bytes_freed)}</p>
        <p class="aif-result-note">freed · {formatCount(clearResult.files_deleted)} files</p>
      </div>
    );
  }

  if (panel === 'clean') {
    return (
      <div class="aif-result aif-clean" role="status" data-testid="ai-cache-clean">
        <span class="aif-clean-tick" aria-hidden="true">
          ✓
        </span>
        <p class="aif-result-title">All clean</p>
        <p class="aif-result-note">No AI cache to wipe right now</p>
      </div>
    );
  }

  if (panel === 'unmeasured' && estimate.status === 'failed') {
    return (
      <div class="aif-result aif-unmeasured" role="alert" data-testid="ai-cache-unmeasured">
        <p class="aif-result-title">Not measured</p>
        <p class="aif-result-note">Clearwarden could not measure the AI caches, so it offers no clear.</p>
        <p class="aif-result-error mono">{estimate.error}</p>
        <button type="button" class="btn-secondary aif-retry" onClick={onMeasureAgain}>
          Measure again
        </button>
      </div>
    );
  }

  const measuring = panel === 'measuring';
  const busy = clearing || measuring;
  return (
    <button
      type="button"
      class={`aif-clear${clearing ? ' is-busy' : ''}`}
      disabled={busy}
      aria-busy={busy}
      onClick={onClear}
    >
      {clearing ? (
        <>
          <span class="aif-spinner" aria-hidden="true" />
          Wiping…
        </>
      ) : (
        <>
          🧹 Customize &amp; Wipe {'\u00a0·\u00a0'} {estimate.status === 'known' ? formatBytes(estimate.bytes) : '…'}
        </>
      )}
      <span class="sheen" aria-hidden="true" />
    </button>
  );
}
