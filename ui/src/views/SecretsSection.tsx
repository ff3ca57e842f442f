// "Keys and passwords in plain text": what the secret scan found in the AI
// tools' transcripts and settings and in the shells' histories, each value
// masked by the back end (never more than four characters and the length),
// where it lies and what to do. Nothing here changes a file.

import { formatCount, formatVisitAge, shortenProjectPath } from '../lib/format';
import { plural } from '../lib/resultsText';
import type { SecretScan } from '../types';
import { StoreWarnings } from './StoreWarnings';
import './classifierSections.css';

interface SecretsSectionProps {
  scan: SecretScan | null;
}

/** Where a finding lies, as one line: "~/.bash_history, line 12". */
export function secretPlace(f: SecretScan['findings'][number]): string {
  const where = f.line === null ? '' : f.tool === 'shell_history' ? `, line ${f.line}` : `, entry ${f.line}`;
  return `${f.file}${where}`;
}

export function SecretsSection({ scan }: SecretsSectionProps) {
  if (!scan) return null;
  const findings = scan.findings ?? [];
  // Like the other sections, nothing found and nothing to warn of shows nothing.
  if (findings.length === 0 && (scan.warnings ?? []).length === 0) return null;
  const searched = `${formatCount(scan.texts_scanned)} ${plural(scan.texts_scanned, 'text')} in ${formatCount(scan.files_scanned)} ${plural(scan.files_scanned, 'file')}`;
  return (
    <section class="classifier-card" aria-labelledby="secrets-title" data-section="secrets">
      <header class="classifier-head">
        <p class="classifier-kicker">🔑 Keys and passwords in plain text</p>
        <h2 class="headline classifier-title" id="secrets-title">
          {findings.length > 0
            ? `${findings.length} ${findings.length === 1 ? 'key or password' : 'keys or passwords'} left in plain text.`
            : 'No keys or passwords found in what could be read.'}
        </h2>
        <p class="classifier-lede">
          Searched {searched} of AI tools’ conversations and settings and of shell histories.
          {findings.length > 0 &&
            ' Only the first characters of each are shown. Anyone who can read these files can use them: change or revoke each one where it was issued, then remove it from the file yourself — this program changes nothing.'}
        </p>
        {scan.complete === false && <p class="classifier-lede">Not every file was searched before the scan’s time ran out.</p>}
        <StoreWarnings warnings={scan.warnings ?? []} subject="Keys and passwords" class="classifier-warnings" />
      </header>
      {findings.length > 0 && (
        <ul class="classifier-rows" data-testid="secret-rows">
          {findings.map((f, i) => (
            <li class="classifier-row is-revealed" key={i}>
              <span class="classifier-tile" aria-hidden="true">
                {f.source_emoji}
              </span>
              <div class="classifier-body">
                <p class="classifier-row-title">
                  {f.kind_label} <span class="mono">{f.masked}</span>
                  {f.occurrences > 1 && ` (${f.occurrences} times)`}
                </p>
                <p class="classifier-row-meta">
                  {f.source_label} · <span class="mono">{secretPlace(f)}</span>
                  {f.project && ` · ${shortenProjectPath(f.project)}`}
                  {f.timestamp_unix !== null && ` · ${formatVisitAge(f.timestamp_unix)}`}
                </p>
                <p class="classifier-row-meta">What to do: {f.advice}.</p>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
