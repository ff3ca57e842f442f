// The erase dialog after confirming: the selection is taken, and the user is
// told plainly that no browser data has been touched.

import { useEffect, useRef } from 'preact/hooks';
import { eraseCategories } from '../data/eraseCategories';
import { sitesText, type EraseSelection } from '../lib/eraseSelection';
import { formatCount } from '../lib/format';

interface EraseDialogNoticeProps {
  total: number;
  kept: number;
  selection: EraseSelection;
  onDone: () => void;
}

export function EraseDialogNotice({ total, kept, selection, onDone }: EraseDialogNoticeProps) {
  const done = useRef<HTMLButtonElement>(null);
  useEffect(() => done.current?.focus({ preventScroll: true }), []);
  const chosen = eraseCategories.filter((c) => selection[c.key]).map((c) => c.label);

  return (
    <div class="erase-notice anim-stagger-rise" role="status">
      <div class="erase-notice-icon" aria-hidden="true">
        i
      </div>
      <p class="eyebrow">Your selection</p>
      <h2 id="erase-title" class="headline erase-notice-title">
        Nothing was erased yet.
      </h2>
      <p class="erase-notice-text">
        This version of Clearwarden can’t erase browser data, so your browsers still hold all{' '}
        <strong>{formatCount(total)}</strong> items you picked. To remove them now, quit each browser and use its own
        “Clear browsing data” setting.
      </p>
      <dl class="erase-notice-summary">
        <dt>You picked</dt>
        <dd>{chosen.join(' · ')}</dd>
        <dt>Staying signed in to</dt>
        <dd>{kept > 0 ? sitesText(kept) : 'no sites'}</dd>
      </dl>
      <button ref={done} type="button" class="btn-primary erase-notice-done" onClick={onDone}>
        Back to results
      </button>
    </div>
  );
}
