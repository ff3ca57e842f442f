// The erase dialog after confirming: a dry run lists exactly what will go,
// per browser and category (with any browser that must be closed first);
// "Erase now" performs it and shows what went and where the backup is.
// Cancel has the focus, so Enter alone never erases; "Back" returns to the
// selection; saved passwords need their own tick. Leaving the last step
// scans again, so the results never show what is gone.

import { useEffect, useRef, useState } from 'preact/hooks';
import { callCommand } from '../bridge';
import { eraseCategories } from '../data/eraseCategories';
import { previewPasswords, previewTotal } from '../lib/eraseSelection';
import type { EraseSelection } from '../types';
import { formatCount } from '../lib/format';
import type { EraseProfileResult, EraseResult } from '../types';

interface EraseRunProps {
  selection: EraseSelection;
  /** The dry run of this selection that the dialog already counted with, if any. */
  preview?: EraseResult | null;
  /** Closes the dialog without erasing. */
  onCancel: () => void;
  /** Returns to the selection. */
  onBack: () => void;
  /** Closes the dialog after an erase; the results are scanned again. */
  onErased: () => void;
  /** Called as the real erase starts (true) and once it has answered (false). */
  onBusy?: (busy: boolean) => void;
}

type Step =
  | { kind: 'checking' }
  | { kind: 'preview'; result: EraseResult }
  | { kind: 'erasing'; preview: EraseResult }
  | { kind: 'done'; result: EraseResult }
  | { kind: 'error'; message: string };

function itemsOf(p: EraseProfileResult): number {
  return Object.values(p.deleted).reduce<number>((sum, n) => sum + (n ?? 0), 0);
}

function ProfileList({ result }: { result: EraseResult }) {
  return (
    // Scrolls when long: a Tab stop, so the keyboard can scroll it too.
    <ul class="erase-run-list" tabIndex={0} aria-label="Browser profiles of this erase">
      {result.profiles.map((p) => (
        <li key={`${p.browser}\u0000${p.profile}`} class={`erase-run-profile is-${p.outcome}`}>
          <p class="erase-run-browser">
            {p.browser} <span class="erase-run-path">{p.profile}</span>
          </p>
          {p.outcome !== 'refused' && p.outcome !== 'failed' && p.message && (
            <p class="erase-run-message" role="note">
              {p.message}
            </p>
          )}
          {p.outcome === 'refused' || p.outcome === 'failed' ? (
            <p class="erase-run-message" role="note">
              {p.outcome === 'refused' ? `Skipped: ${p.message}` : `Failed: ${p.message}`}
            </p>
          ) : itemsOf(p) === 0 ? (
            <p class="erase-run-none">Nothing to erase</p>
          ) : (
            <dl class="erase-notice-summary erase-run-counts">
              {eraseCategories
                .filter((c) => p.deleted[c.key] !== undefined)
                .map((c) => [
                  <dt key={`${c.key}-t`}>{c.label}</dt>,
                  <dd key={`${c.key}-d`}>{formatCount(p.deleted[c.key] ?? 0)}</dd>,
                ])}
            </dl>
          )}
        </li>
      ))}
    </ul>
  );
}

export function EraseRun({ selection, preview, onCancel, onBack, onErased, onBusy }: EraseRunProps) {
  const [step, setStep] = useState<Step>(preview ? { kind: 'preview', result: preview } : { kind: 'checking' });
  const [passwordsConfirmed, setPasswordsConfirmed] = useState(false);
  const primary = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (preview) return;
    let live = true;
    callCommand('erase_browser_data', { selection, dryRun: true })
      .then((result) => live && setStep({ kind: 'preview', result }))
      .catch((err: unknown) => live && setStep({ kind: 'error', message: String(err) }));
    return () => {
      live = false;
    };
  }, [selection, preview]);

  useEffect(() => primary.current?.focus({ preventScroll: true }), [step.kind]);

  const eraseNow = (preview: EraseResult) => {
    setStep({ kind: 'erasing', preview });
    onBusy?.(true);
    callCommand('erase_browser_data', { selection, dryRun: false })
      .then((result) => setStep({ kind: 'done', result }))
      .catch((err: unknown) => setStep({ kind: 'error', message: String(err) }))
      .finally(() => onBusy?.(false));
  };

  if (step.kind === 'checking' || step.kind === 'erasing') {
    return (
      <div class="erase-notice" role="status">
        <p class="eyebrow">Your selection</p>
        <h2 id="erase-title" class="headline erase-notice-title">
          {step.kind === 'checking' ? 'Checking what will go…' : 'Erasing…'}
        </h2>
        <p class="erase-notice-text">Nothing is touched until you press “Erase now”; a backup is made first.</p>
      </div>
    );
  }

  if (step.kind === 'error') {
    return (
      <div class="erase-notice" role="alert">
        <p class="eyebrow">Your selection</p>
        <h2 id="erase-title" class="headline erase-notice-title">
          The erase could not run.
        </h2>
        <p class="erase-notice-text">{step.message}</p>
        <button ref={primary} type="button" class="btn-primary erase-notice-done" onClick={onCancel}>
          Back to results
        </button>
      </div>
    );
  }

  if (step.kind === 'preview') {
    const total = previewTotal(step.result);
    const passwords = previewPasswords(step.result);
    const unmatched = (step.result.kept ?? []).filter((k) => !k.matched).map((k) => k.host);
    return (
      <div class="erase-notice">
        <p class="eyebrow">Your selection</p>
        <h2 id="erase-title" class="headline erase-notice-title">
          Here is exactly what will go.
        </h2>
        <p class="erase-notice-text">
          <strong data-testid="preview-total">{formatCount(total)}</strong> items. Every file that changes is copied to a backup first.
        </p>
        {step.result.profiles.length === 0 ? (
          <p class="erase-notice-text">No installed browser was found.</p>
        ) : (
          <ProfileList result={step.result} />
        )}
        {unmatched.length > 0 && (
          <p class="erase-notice-text erase-run-unmatched" role="note">
            No cookies matched {unmatched.join(', ')}: nothing is kept for {unmatched.length === 1 ? 'it' : 'them'}.
          </p>
        )}
        {passwords > 0 && (
          <label class="erase-run-passwords">
            <input type="checkbox" checked={passwordsConfirmed} onChange={(e) => setPasswordsConfirmed(e.currentTarget.checked)} />
            This also erases {formatCount(passwords)} saved {passwords === 1 ? 'password' : 'passwords'}
          </label>
        )}
        <div class="erase-actions erase-run-actions">
          <button type="button" class="btn-secondary erase-back" onClick={onBack}>
            Back
          </button>
          <button ref={primary} type="button" class="btn-secondary erase-cancel" onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            class="btn-primary erase-confirm"
            disabled={total === 0 || (passwords > 0 && !passwordsConfirmed)}
            onClick={() => eraseNow(step.result)}
          >
            Erase now
          </button>
        </div>
      </div>
    );
  }

  const failed = step.result.skipped.length > 0;
  return (
    <div class="erase-notice" role="status">
      <p class="eyebrow">Your selection</p>
      <h2 id="erase-title" class="headline erase-notice-title">
        {failed ? 'Erased, except where noted.' : 'Erased.'}
      </h2>
      <ProfileList result={step.result} />
      {step.result.backup && (
        <p class="erase-notice-text erase-run-backup">
          Backup: <strong>{step.result.backup}</strong>. It still holds everything that was erased: restore or delete it from
          “Erase backups” on the results page, or with <code>clearwarden restore {step.result.backup.split('/').pop()}</code>.
        </p>
      )}
      <p class="erase-notice-text erase-run-rescan">Closing this scans your browsers again, so the results show what is left.</p>
      <button ref={primary} type="button" class="btn-primary erase-notice-done" onClick={onErased}>
        Scan again
      </button>
    </div>
  );
}
