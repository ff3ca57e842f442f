// Dialog for choosing which browser data to erase. Placeholder: a sheet with
// the scan's figures and a way out, until the selection controls are built.

import { formatCount } from '../lib/format';
import type { MultiScan } from '../types';
import './overlays.css';

/** What the dialog hands on when confirmed. */
export interface EraseSelection {
  history: boolean;
  cookies_third_party: boolean;
  cookies_first_party: boolean;
  search_history: boolean;
  autofill: boolean;
  saved_logins: boolean;
  keep_signed_in_hosts: string[];
}

interface EraseDialogProps {
  scan: MultiScan;
  onCancel: () => void;
  onConfirm: (selection: EraseSelection) => void;
}

export function EraseDialog({ scan, onCancel }: EraseDialogProps) {
  return (
    <div class="overlay-backdrop" role="presentation" onClick={(e) => e.target === e.currentTarget && onCancel()}>
      <div class="overlay-sheet anim-slide-up-sheet" role="dialog" aria-modal="true" aria-labelledby="erase-title">
        <h2 id="erase-title" class="overlay-title">
          Customize &amp; wipe
        </h2>
        <p class="overlay-text">
          {formatCount(scan.total_history ?? 0)} history entries and {formatCount(scan.total_cookies ?? 0)} cookies found.
        </p>
        <div class="overlay-actions">
          <button type="button" class="btn-secondary" onClick={onCancel}>
            Cancel
          </button>
        </div>
      </div>
    </div>
  );
}
