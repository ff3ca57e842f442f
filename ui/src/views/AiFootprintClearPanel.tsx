// The right side of the AI cache panel: the clear button with the estimate,
// "All clean" when there is nothing worth wiping, or the "Done" box with what
// a clear freed.

import { clearPanel } from '../lib/aiFootprint';
import { formatBytes, formatCount } from '../lib/format';
import type { ClearAiCachesResult } from '../types';

interface AiFootprintClearPanelProps {
  estimate: number | null;
  clearing: boolean;
  clearResult: ClearAiCachesResult | null;
  onClear: () => void;
}

export function AiFootprintClearPanel({ estimate, clearing, clearResult, onClear }: AiFootprintClearPanelProps) {
  const panel = clearPanel(estimate, clearResult);

  if (panel === 'done' && clearResult) {
    return (
      <div class="aif-result aif-done" role="status" data-testid="ai-cache-done">
        <p class="aif-result-title">Done</p>
        <p class="display-num aif-done-bytes">{formatBytes(clearResult.bytes_freed)}</p>
        <p class="aif-result-note">
          freed · {formatCount(clearResult.files_deleted)} files
        </p>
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

  return (
    <button type="button" class={`aif-clear${clearing ? ' is-busy' : ''}`} disabled={clearing} onClick={onClear}>
      {clearing ? (
        <>
          <span class="aif-spinner" aria-hidden="true" />
          Wiping…
        </>
      ) : (
        <>🧹 Customize &amp; Wipe {'\u00a0·\u00a0'} {estimate === null ? '…' : formatBytes(estimate)}</>
      )}
      <span class="sheen" aria-hidden="true" />
    </button>
  );
}
