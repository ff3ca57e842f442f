// The erase backups kept in the user's backups folder, each with Restore and
// Delete. Every backup still holds what its erase removed, which is said; a
// backup of an erase that stopped partway is marked as such. Deleting asks
// once more. Nothing is shown when there are no backups (or they cannot be
// listed).

import { useCallback, useEffect, useState } from 'preact/hooks';
import { callCommand } from '../bridge';
import { formatBytes } from '../lib/format';
import type { EraseBackup } from '../types';
import { SectionTitle } from './SectionTitle';
import './EraseBackupsSection.css';

interface EraseBackupsSectionProps {
  /** A restore changed browser files: the results can be scanned again. */
  onRescan: () => void;
}

function createdText(unix: number): string {
  return new Date(unix * 1000).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

export function EraseBackupsSection({ onRescan }: EraseBackupsSectionProps) {
  const [backups, setBackups] = useState<EraseBackup[]>([]);
  const [busy, setBusy] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [note, setNote] = useState<{ text: string; restored: boolean } | null>(null);

  const load = useCallback(
    () =>
      callCommand('list_erase_backups')
        .then(setBackups)
        .catch(() => setBackups([])),
    [],
  );
  useEffect(() => {
    void load();
  }, [load]);

  const restore = (b: EraseBackup) => {
    setBusy(b.name);
    setDeleting(null);
    callCommand('restore_erase_backup', { name: b.name })
      .then((r) => {
        const parts = r.profiles.map((p) => (p.restored ? `${p.browser}: restored` : `${p.browser}: not restored, ${p.message}`));
        setNote({ text: parts.join('; ') || 'Nothing to restore.', restored: r.profiles.some((p) => p.restored) });
      })
      .catch((err: unknown) => setNote({ text: `Not restored: ${String(err)}`, restored: false }))
      .finally(() => setBusy(null));
  };

  const remove = (b: EraseBackup) => {
    setBusy(b.name);
    callCommand('delete_erase_backup', { name: b.name })
      .then(() => setNote({ text: `Deleted the backup of ${createdText(b.created_unix)}.`, restored: false }))
      .catch((err: unknown) => setNote({ text: `Not deleted: ${String(err)}`, restored: false }))
      .finally(() => {
        setBusy(null);
        setDeleting(null);
        void load();
      });
  };

  if (backups.length === 0 && !note) return null;
  return (
    <section class="results-section erase-backups" aria-labelledby="erase-backups-title" data-section="erase-backups">
      <SectionTitle id="erase-backups-title">Erase backups</SectionTitle>
      <p class="erase-backups-lede">
        Each backup still holds everything its erase removed. Restore puts those files back as they were; Delete removes the
        backup for good (its files are overwritten first).
      </p>
      <ul class="erase-backups-list">
        {backups.map((b) => (
          <li key={b.name} class="erase-backup">
            <div class="erase-backup-text">
              <p class="erase-backup-when">{createdText(b.created_unix)}</p>
              <p class="erase-backup-what">
                {b.browsers.join(', ')} · {formatBytes(b.size_bytes)}
              </p>
              {b.unfinished && (
                <p class="erase-backup-unfinished" role="note">
                  Unfinished: this erase stopped partway, so some stores may be erased and others not. Restore puts every
                  file back.
                </p>
              )}
            </div>
            <div class="erase-backup-actions">
              {deleting === b.name ? (
                <>
                  <button type="button" class="btn-secondary" disabled={busy !== null} onClick={() => setDeleting(null)}>
                    Keep
                  </button>
                  <button type="button" class="btn-primary" disabled={busy !== null} onClick={() => remove(b)}>
                    Delete for good
                  </button>
                </>
              ) : (
                <>
                  <button type="button" class="btn-secondary" disabled={busy !== null} onClick={() => restore(b)}>
                    Restore
                  </button>
                  <button type="button" class="btn-secondary" disabled={busy !== null} onClick={() => setDeleting(b.name)}>
                    Delete
                  </button>
                </>
              )}
            </div>
          </li>
        ))}
      </ul>
      <div class="erase-backups-status" role="status" aria-live="polite">
        {note && (
          <p>
            {note.text}{' '}
            {note.restored && (
              <button type="button" class="btn-secondary erase-backups-rescan" onClick={onRescan}>
                Scan again
              </button>
            )}
          </p>
        )}
      </div>
    </section>
  );
}
