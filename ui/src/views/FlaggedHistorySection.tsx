// The history entries the sensitive-history classifier ranked highest, each
// blurred until the user reveals its row.

import { useState } from 'preact/hooks';
import { formatVisitAge, truncateText } from '../lib/format';
import { historyWording, modelUse } from '../lib/modelWording';
import { FLAGGED_TITLE_CHARS, FLAGGED_URL_CHARS, HISTORY_CATEGORY_CHIPS, toggleRevealed } from '../lib/reveal';
import type { ClassificationResult, FmClassifierStatus } from '../types';
import { CountChip } from './CountChip';
import { RevealButton } from './RevealButton';
import { Sensitive } from './Sensitive';
import { StoreWarnings } from './StoreWarnings';
import './classifierSections.css';

interface FlaggedHistorySectionProps {
  result: ClassificationResult | null;
  /** The on-device model's status, when it was asked for. */
  classifier?: FmClassifierStatus | null;
}

export function FlaggedHistorySection({ result, classifier }: FlaggedHistorySectionProps) {
  const [revealed, setRevealed] = useState<ReadonlySet<number>>(() => new Set());
  if (!result) return null;
  const flagged = result.flagged ?? [];
  const warnings = result.warnings ?? [];
  if (flagged.length === 0 && warnings.length === 0) return null;
  const chips = (result.category_counts ?? []).slice(0, HISTORY_CATEGORY_CHIPS);
  const said = historyWording(modelUse(result.used_foundation_models, classifier), result.total_urls_scanned ?? 0);

  return (
    <section class="classifier-card anim-stagger-rise" style={{ '--delay': '600ms' }} {...(flagged.length > 0 ? { 'aria-labelledby': 'flagged-title' } : { 'aria-label': 'Sensitive history' })} data-section="flagged-history">
      <header class="classifier-head">
        <p class="classifier-kicker">
          🤖 AI Privacy Classifier
          <span class="classifier-dot anim-blink-dot" aria-hidden="true" />
          <span class={`classifier-badge is-${said.badgeStyle}`}>{said.badge}</span>
        </p>
        {flagged.length > 0 && (
          <>
            <h2 class="headline classifier-title" id="flagged-title">
              The {flagged.length} URLs you’d least like read out loud.
            </h2>
            <p class="classifier-lede">
              {said.before}
              <strong>{said.strong}</strong>
              {said.after}
            </p>
          </>
        )}
        <StoreWarnings warnings={warnings} subject="Sensitive history" class="classifier-warnings" />
      </header>

      <ul class="classifier-rows">
        {flagged.map((f, i) => {
          const open = revealed.has(i);
          return (
            <li class={`classifier-row${open ? ' is-revealed' : ''}`} key={i} data-revealed={open ? 'true' : 'false'}>
              <span class="classifier-tile" aria-hidden="true">
                {f.emoji}
              </span>
              <div class="classifier-body">
                <p class="classifier-meta">
                  <span class="classifier-category">{f.category}</span>
                  <span class="classifier-sep">·</span>
                  {f.browser}
                  <span class="classifier-sep">·</span>
                  {formatVisitAge(f.last_visit_unix)}
                </p>
                <Sensitive block when revealed={open} class="flagged-url mono">
                  {truncateText(f.url, FLAGGED_URL_CHARS)}
                </Sensitive>
                {f.title && (
                  <Sensitive block when revealed={open} class="flagged-title">
                    {truncateText(f.title, FLAGGED_TITLE_CHARS)}
                  </Sensitive>
                )}
              </div>
              <RevealButton
                revealed={open}
                subject={`address ${i + 1}: ${f.category}, ${f.browser}`}
                onToggle={() => setRevealed(toggleRevealed(revealed, i))}
              />
            </li>
          );
        })}
      </ul>

      {chips.length > 0 && (
        <footer class="classifier-foot">
          <span class="classifier-foot-label">Categories detected:</span>
          <ul class="count-chips">
            {chips.map(([label, count]) => (
              <CountChip key={label} label={label} count={count} />
            ))}
          </ul>
        </footer>
      )}
    </section>
  );
}
