// Dialog for choosing which browser data to erase and which sites to stay
// signed in to, with a live count of what the choice covers. Confirming runs a
// dry run that lists what will go; "Erase now" performs it. It cannot be
// dismissed while the erase runs, and however it is closed after that, the
// results are scanned again.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { eraseCategories } from '../data/eraseCategories';
import {
  categoryDetails,
  defaultEraseSelection,
  eraseTotal,
  offeredSites,
  previewTotal,
  sitesText,
  toggleKeptHost,
  type EraseSelection,
} from '../lib/eraseSelection';
import { formatCount } from '../lib/format';
import { callCommand } from '../bridge';
import type { EraseResult, Flagged, MultiScan } from '../types';
import { EraseRun } from './EraseRun';
import { ToggleRow } from './ToggleRow';
import { useModalDialog } from './useModalDialog';
import './overlays.css';
import './EraseDialog.css';

export type { EraseSelection } from '../lib/eraseSelection';

interface EraseDialogProps {
  scan: MultiScan;
  /** The flagged history entries: their sites are not offered by name. */
  flagged?: readonly Flagged[];
  onCancel: () => void;
  onConfirm: (selection: EraseSelection) => void;
  /** Closing after an erase (even a failed one): the results are out of date. */
  onErased: () => void;
}

export function EraseDialog({ scan, flagged, onCancel, onConfirm, onErased }: EraseDialogProps) {
  const sites = useMemo(() => offeredSites(scan, flagged ?? []), [scan, flagged]);
  const details = useMemo(() => categoryDetails(scan), [scan]);
  const [selection, setSelection] = useState<EraseSelection>(() => defaultEraseSelection(sites));
  // Set once the user confirms: the sheet then shows what will go, and what went.
  const [confirmed, setConfirmed] = useState(false);
  // Once "Erase now" was pressed: 'erasing' until the erase answers, then 'erased'.
  const [erase, setErase] = useState<'none' | 'erasing' | 'erased'>('none');
  const sheet = useRef<HTMLDivElement>(null);

  // The total is the dry run's for the current choice (the preview then shows
  // that same answer); until it answers, the scan's figures give an estimate.
  const key = JSON.stringify(selection);
  const [counted, setCounted] = useState<{ key: string; result: EraseResult } | null>(null);
  useEffect(() => {
    if (confirmed) return;
    let live = true;
    const timer = setTimeout(() => {
      callCommand('erase_browser_data', { selection, dryRun: true })
        .then((result) => live && setCounted({ key, result }))
        .catch(() => {});
    }, 250);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [key, confirmed]);
  const exact = counted && counted.key === key ? counted.result : null;
  const total = exact ? previewTotal(exact) : eraseTotal(scan, selection);
  const kept = selection.keep_signed_in_hosts;
  const anyCategory = eraseCategories.some((c) => selection[c.key]);
  const leave = erase === 'erased' ? onErased : confirmed ? () => onConfirm(selection) : onCancel;
  const dismiss = erase === 'erasing' ? null : leave;
  useModalDialog(sheet, dismiss);

  return (
    <div class="sheet-backdrop erase-backdrop" onClick={(e) => e.target === e.currentTarget && dismiss?.()}>
      <div
        ref={sheet}
        class="sheet erase-sheet anim-slide-up-sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby="erase-title"
        tabIndex={-1}
      >
        {confirmed ? (
          <EraseRun
            selection={selection}
            preview={exact}
            onCancel={leave}
            onBack={() => setConfirmed(false)}
            onErased={leave}
            onBusy={(busy) => setErase(busy ? 'erasing' : 'erased')}
          />
        ) : (
          <>
            <div class="erase-header">
              <div>
                <p class="eyebrow">Customize your erase</p>
                <h2 id="erase-title" class="headline erase-title">
                  Pick what to keep.
                </h2>
                <p class="erase-lede">Defaults are tuned to remove threats while keeping your conveniences. Override anything.</p>
              </div>
              <button type="button" class="erase-close" aria-label="Close" onClick={onCancel}>
                <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
                  <path d="M6 6l12 12M18 6L6 18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" />
                </svg>
              </button>
            </div>

            <div class="erase-body">
              <section class="erase-section" aria-labelledby="erase-sites-title">
                <h3 id="erase-sites-title" class="erase-section-title">
                  Stay logged in to
                </h3>
                <p class="erase-section-note">We keep first-party cookies for these sites so you don’t have to log back in.</p>
                {sites.length > 0 ? (
                  <div class="erase-sites">
                    {sites.map(({ host }) => {
                      const isKept = kept.includes(host);
                      return (
                        <button
                          key={host}
                          type="button"
                          class={`erase-site${isKept ? ' is-kept' : ''}`}
                          aria-pressed={isKept}
                          title={host}
                          onClick={() => setSelection((s) => ({ ...s, keep_signed_in_hosts: toggleKeptHost(s.keep_signed_in_hosts, host) }))}
                        >
                          <span class="erase-site-host">{host}</span>
                          <span class="erase-site-state">{isKept ? '✓ Keep' : '+ Add'}</span>
                        </button>
                      );
                    })}
                  </div>
                ) : (
                  <p class="erase-empty">No frequently visited sites were found in your browsers.</p>
                )}
              </section>

              <section class="erase-section" aria-labelledby="erase-categories-title">
                <h3 id="erase-categories-title" class="erase-section-title">
                  Categories to erase
                </h3>
                <div class="erase-rows">
                  {eraseCategories.map((c) => (
                    <ToggleRow
                      key={c.key}
                      label={c.label}
                      detail={details[c.key]}
                      tone={c.tone}
                      on={selection[c.key]}
                      onChange={(on) => setSelection((s) => ({ ...s, [c.key]: on }))}
                    />
                  ))}
                </div>
              </section>
            </div>

            <footer class="erase-footer">
              <div class="erase-summary">
                <div>
                  <p class="erase-summary-label">{exact ? 'Will erase' : 'Counting… about'}</p>
                  <p class="erase-total" data-testid="erase-total" data-exact={exact ? 'true' : 'false'} aria-live="polite">
                    {formatCount(total)}
                  </p>
                </div>
                <div class="erase-summary-kept">
                  <p class="erase-summary-label">Stay signed in to</p>
                  <p class="erase-kept-count" data-testid="erase-kept">
                    {sitesText(kept.length)}
                  </p>
                </div>
              </div>
              <div class="erase-actions">
                <button type="button" class="btn-secondary erase-cancel" onClick={onCancel}>
                  Cancel
                </button>
                <button type="button" class="btn-primary erase-confirm" disabled={!anyCategory} onClick={() => setConfirmed(true)}>
                  ERASE SELECTED →
                </button>
              </div>
            </footer>
          </>
        )}
      </div>
    </div>
  );
}
