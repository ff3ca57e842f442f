// The last search queries of all browsers, newest first, eight at a time
// until the user asks for the rest.

import { useState } from 'preact/hooks';
import { formatRecentAge } from '../lib/format';
import { SEARCHES_FOLDED, searchesToggleLabel } from '../lib/resultsText';
import type { RecentSearch } from '../types';
import { Chevron } from './Chevron';
import { SectionTitle } from './SectionTitle';
import { Sensitive, useIsSensitive } from './Sensitive';
import './RecentSearchesSection.css';

export function RecentSearchesSection({ searches }: { searches: readonly RecentSearch[] }) {
  const [showAll, setShowAll] = useState(false);
  const isSensitive = useIsSensitive();
  if (searches.length === 0) return null;
  const toggle = searchesToggleLabel(searches.length, showAll);
  const shown = showAll ? searches : searches.slice(0, SEARCHES_FOLDED);

  return (
    <section class="results-section" aria-labelledby="searches-title" data-section="recent-searches">
      <SectionTitle id="searches-title" emoji="🔥" note="Anyone on this computer can read them">
        Your last search queries
      </SectionTitle>
      <div class="list-card">
        <ol class="search-list">
          {shown.map((s, i) => {
            const hide = isSensitive(s.query, s.sensitive);
            return (
            <li class="list-row search-row" key={`${i}:${s.query}`}>
              <span class="search-pos mono">{String(i + 1).padStart(2, '0')}</span>
              <span class="search-glass" aria-hidden="true">
                🔍
              </span>
              <span class="list-row-main search-query mono" title={hide ? undefined : s.query}>
                <Sensitive when={hide}>“{s.query}”</Sensitive>
              </span>
              <span class="list-row-age">{formatRecentAge(s.last_used_unix)}</span>
            </li>
            );
          })}
        </ol>
        {toggle && (
          <button type="button" class="search-more" aria-expanded={showAll} onClick={() => setShowAll(!showAll)}>
            {toggle}
            <Chevron class={`search-more-chevron${showAll ? ' is-up' : ''}`} />
          </button>
        )}
      </div>
    </section>
  );
}
