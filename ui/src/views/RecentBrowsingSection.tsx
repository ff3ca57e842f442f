// Recent browsing: each site once, newest first, with its icon, the title of
// the latest visit, its visit count and how long ago.

import { useState } from 'preact/hooks';
import { formatCount, formatRecentAge } from '../lib/format';
import type { RecentDomain } from '../lib/results';
import { plural, RECENT_FOLDED, RECENT_UNFOLDED, recentToggleLabel } from '../lib/resultsText';
import { siteIcon } from '../lib/siteIcon';
import { SectionTitle } from './SectionTitle';
import { Sensitive, useIsSensitive } from './Sensitive';
import './RecentBrowsingSection.css';

export function RecentBrowsingSection({ entries }: { entries: readonly RecentDomain[] }) {
  const [showAll, setShowAll] = useState(false);
  const isSensitive = useIsSensitive();
  if (entries.length === 0) return null;
  const toggle = recentToggleLabel(entries.length, showAll);
  const shown = entries.slice(0, showAll ? RECENT_UNFOLDED : RECENT_FOLDED);

  return (
    <section class="results-section" aria-labelledby="recent-title" data-section="recent-browsing">
      <SectionTitle
        id="recent-title"
        emoji="🕒"
        note={
          toggle && (
            <button type="button" class="pill-toggle" aria-expanded={showAll} onClick={() => setShowAll(!showAll)}>
              {toggle}
            </button>
          )
        }
      >
        Recent browsing{' '}
        <span class="section-title-count">
          · {formatCount(entries.length)} unique {plural(entries.length, 'domain')}
        </span>
      </SectionTitle>
      <ul class="list-card recent-list">
        {shown.map((d) => {
          const hide = isSensitive(d.title, d.sensitive) || isSensitive(d.url);
          return (
          <li class="list-row recent-row" key={d.host}>
            <span class="recent-icon" aria-hidden="true">
              {siteIcon(d.host)}
            </span>
            {/* No tooltip on a sensitive row: hovering never shows what is hidden. */}
            <span class="list-row-main recent-text" title={hide ? undefined : d.title ? `${d.host} · ${d.title}` : d.host}>
              <Sensitive when={hide}>
                <span class="recent-domain">{d.host}</span>
                {d.title && <span class="recent-title"> · {d.title}</span>}
              </Sensitive>
            </span>
            <span class="recent-count mono">{formatCount(d.visit_count)}×</span>
            <span class="list-row-age recent-age">{formatRecentAge(d.last_visit_unix)}</span>
          </li>
          );
        })}
      </ul>
    </section>
  );
}
