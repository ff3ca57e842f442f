// Confirmation before the AI caches are cleared: what goes, what is
// guaranteed to stay, and the confirm button with the measured size. No share
// per kind is drawn: only the total is measured. Escape, the backdrop and
// Cancel all cancel; the first control to take focus is Cancel, so Return
// alone never wipes anything.

import { useRef } from 'preact/hooks';
import { clearedKinds, clearGuarantees } from '../data/aiFootprint';
import { formatBytes } from '../lib/format';
import { deviceNoun } from '../lib/platform';
import { useModalDialog } from './useModalDialog';
import './overlays.css';
import './CacheClearDialog.css';

interface CacheClearDialogProps {
  totalBytes: number;
  onCancel: () => void;
  onConfirm: () => void;
}

export function CacheClearDialog({ totalBytes, onCancel, onConfirm }: CacheClearDialogProps) {
  const size = formatBytes(totalBytes);
  const sheet = useRef<HTMLDivElement>(null);
  useModalDialog(sheet, onCancel);

  return (
    <div class="sheet-backdrop ccd-backdrop" onClick={(e) => e.target === e.currentTarget && onCancel()}>
      <div
        ref={sheet}
        class="sheet ccd-sheet anim-slide-up-sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby="ccd-title"
        tabIndex={-1}
      >
        {/* Scrolls on short windows; a Tab stop (after the buttons' first focus) so keys can scroll it. */}
        <div class="ccd-content" tabIndex={0} data-scroll-region role="region" aria-label="What the clear covers">
          <p class="ccd-kicker">
            <span aria-hidden="true">🧹</span>
            <span>Customize &amp; Wipe AI cache</span>
            <span class="ccd-safe">SAFE</span>
          </p>
          <h2 id="ccd-title" class="headline ccd-title">
            Clear <span class="ccd-brand">{size}</span>. Lose <span class="ccd-green">zero</span> conversations.
          </h2>
          <p class="ccd-lede">
            We’re only touching files Apple itself classifies as <em>throwaway cache</em>. The OS purges these the moment
            you’re low on disk. Nothing important lives here.
          </p>

          <section class="ccd-section" aria-labelledby="ccd-cleared">
            <h3 id="ccd-cleared" class="ccd-section-title">
              {'🗑 \u00a0 What gets cleared'}
            </h3>
            <ul class="ccd-kinds">
              {clearedKinds.map((k) => (
                <li key={k.name} class="ccd-kind">
                  <span class="ccd-tick" aria-hidden="true">
                    ✓
                  </span>
                  <span class="ccd-kind-text">
                    <span class="ccd-kind-name">{k.name}</span>
                    <span class="ccd-kind-note">{k.note}</span>
                  </span>
                </li>
              ))}
            </ul>
          </section>

          <section class="ccd-stays" aria-labelledby="ccd-stays">
            <h3 id="ccd-stays" class="ccd-section-title ccd-stays-title">
              {'✅ \u00a0 What stays — guaranteed'}
            </h3>
            <ul class="ccd-guarantees">
              {clearGuarantees.map((g) => (
                <li key={g}>
                  <span class="ccd-tick" aria-hidden="true">
                    ✓
                  </span>
                  {g}
                </li>
              ))}
            </ul>
            <p class="ccd-worst">
              Worst case: AI websites take <strong>1 extra second</strong> to load once. Then back to normal.
            </p>
          </section>
        </div>

        <footer class="ccd-footer">
          <div class="ccd-actions">
            <button type="button" class="btn-secondary ccd-cancel" onClick={onCancel}>
              Cancel
            </button>
            <button type="button" class="btn-primary ccd-confirm" onClick={onConfirm}>
              Customize &amp; Wipe {size} →
              <span class="sheen" aria-hidden="true" />
            </button>
          </div>
          <p class="ccd-note">🔒 Cache cleared on {deviceNoun} — never sent anywhere.</p>
        </footer>
      </div>
    </div>
  );
}
