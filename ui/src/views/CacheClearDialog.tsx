// Confirmation before the AI caches are cleared: what goes, what is
// guaranteed to stay, and the confirm button with the measured size. No share
// per kind is drawn: only the total is measured. Escape, the backdrop and
// Cancel all cancel; the first control to take focus is Cancel, so Return
// alone never wipes anything.

import { useRef } from 'preact/hooks';
import { clearedKinds, clearGuarantees, clearGuaranteesOther, clearLede, clearWorstCaseOther } from '../data/aiFootprint';
import { shortenClearedPath } from '../lib/aiFootprint';
import { formatBytes } from '../lib/format';
import { deviceNoun } from '../lib/platform';
import type { AiCacheFolder } from '../types';
import { useModalDialog } from './useModalDialog';
import './overlays.css';
import './CacheClearDialog.css';

interface CacheClearDialogProps {
  totalBytes: number;
  /** The back end's layout; the Mac's texts hold only on "macos" (or an answer without one). */
  layout?: string;
  /** The folders a clear empties on that layout, as the back end lists them. */
  folders?: readonly AiCacheFolder[];
  onCancel: () => void;
  onConfirm: () => void;
}

/** The folders by kind, kinds in first-seen order, each with its reason. */
function byKind(folders: readonly AiCacheFolder[]): { name: string; note: string; paths: string[] }[] {
  const out: { name: string; note: string; paths: string[] }[] = [];
  for (const f of folders) {
    const kind = out.find((k) => k.name === f.kind);
    if (kind) kind.paths.push(f.path);
    else out.push({ name: f.kind, note: f.reason, paths: [f.path] });
  }
  return out;
}

export function CacheClearDialog({ totalBytes, layout, folders, onCancel, onConfirm }: CacheClearDialogProps) {
  const size = formatBytes(totalBytes);
  const mac = !layout || layout === 'macos';
  const kinds = mac ? clearedKinds.map((k) => ({ ...k, paths: [] as string[] })) : byKind(folders ?? []);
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
          <p class="ccd-lede" data-testid="ccd-lede">
            {mac ? (
              <>
                We’re only touching files Apple itself classifies as <em>throwaway cache</em>. The OS purges these the moment
                you’re low on disk. Nothing important lives here.
              </>
            ) : (
              clearLede.other
            )}
          </p>

          <section class="ccd-section" aria-labelledby="ccd-cleared">
            <h3 id="ccd-cleared" class="ccd-section-title">
              {'🗑 \u00a0 What gets cleared'}
            </h3>
            <ul class="ccd-kinds">
              {kinds.map((k) => (
                <li key={k.name} class="ccd-kind">
                  <span class="ccd-tick" aria-hidden="true">
                    ✓
                  </span>
                  <span class="ccd-kind-text">
                    <span class="ccd-kind-name">{k.name}</span>
                    <span class="ccd-kind-note">{k.note}</span>
                    {k.paths.length > 0 && (
                      <span class="ccd-kind-paths mono">
                        {k.paths.map((p) => (
                          <span key={p} class="ccd-kind-path">
                            {shortenClearedPath(p)}
                          </span>
                        ))}
                      </span>
                    )}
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
              {(mac ? clearGuarantees : clearGuaranteesOther).map((g) => (
                <li key={g}>
                  <span class="ccd-tick" aria-hidden="true">
                    ✓
                  </span>
                  {g}
                </li>
              ))}
            </ul>
            <p class="ccd-worst">
              {mac ? (
                <>
                  Worst case: AI websites take <strong>1 extra second</strong> to load once. Then back to normal.
                </>
              ) : (
                clearWorstCaseOther
              )}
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
