// "Kept after you clear history": per installed browser, what its stores keep
// beyond the history, counted per store; each store's samples stay blurred
// (the page's rule for sensitive text) until the user reveals them.

import { useState } from 'preact/hooks';
import { formatCount, truncateText } from '../lib/format';
import { keptPerStore } from '../lib/keptTraces';
import { FLAGGED_TITLE_CHARS, FLAGGED_URL_CHARS, toggleRevealed } from '../lib/reveal';
import type { BrowserScan } from '../types';
import { RevealButton } from './RevealButton';
import { Sensitive } from './Sensitive';
import { SectionTitle } from './SectionTitle';
import './classifierSections.css';

interface KeptTracesSectionProps {
  browsers: readonly BrowserScan[];
}

export function KeptTracesSection({ browsers }: KeptTracesSectionProps) {
  const [revealed, setRevealed] = useState<ReadonlySet<number>>(() => new Set());
  const rows = browsers.flatMap((b) => keptPerStore(b.traces).map((store) => ({ browser: b.browser, ...store })));
  if (rows.length === 0) return null;
  return (
    <section class="results-section" aria-labelledby="kept-title" data-section="kept-after-clearing">
      <SectionTitle id="kept-title">Kept after you clear history</SectionTitle>
      <ul class="classifier-rows">
        {rows.map((row, i) => {
          const open = revealed.has(i);
          return (
            <li class={`classifier-row${open ? ' is-revealed' : ''}`} key={`${row.browser}-${row.store}`} data-revealed={open ? 'true' : 'false'}>
              <div class="classifier-body">
                <p class="classifier-meta">
                  <span class="classifier-category">{row.store}</span>
                  <span class="classifier-sep">·</span>
                  {row.browser}
                  <span class="classifier-sep">·</span>
                  {formatCount(row.entries)} {row.entries === 1 ? 'entry' : 'entries'}
                </p>
                {row.samples.map((s, j) => (
                  <div key={j}>
                    {s.text && s.text !== s.url && (
                      <Sensitive block when revealed={open} class="flagged-title">
                        {truncateText(s.text, FLAGGED_TITLE_CHARS)}
                      </Sensitive>
                    )}
                    {s.url && (
                      <Sensitive block when revealed={open} class="flagged-url mono">
                        {truncateText(s.url, FLAGGED_URL_CHARS)}
                      </Sensitive>
                    )}
                  </div>
                ))}
              </div>
              {row.samples.length > 0 && (
                <RevealButton revealed={open} subject={`samples ${i + 1}: ${row.store}, ${row.browser}`} onToggle={() => setRevealed(toggleRevealed(revealed, i))} />
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
