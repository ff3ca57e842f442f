// The ten sites visited most often, summed over all browsers.

import { formatCount } from '../lib/format';
import { SectionTitle } from './SectionTitle';
import { Sensitive, useIsSensitive } from './Sensitive';
import './TopSitesSection.css';

interface TopSitesSectionProps {
  sites: ReadonlyArray<{ host: string; visit_count: number; sensitive?: boolean }>;
}

export function TopSitesSection({ sites }: TopSitesSectionProps) {
  const isSensitive = useIsSensitive();
  if (sites.length === 0) return null;
  const most = Math.max(1, ...sites.map((s) => s.visit_count));
  return (
    <section class="results-section" aria-labelledby="top-sites-title" data-section="top-sites">
      <SectionTitle id="top-sites-title">
        Your top 10 sites <span class="section-title-count">— by visit count</span>
      </SectionTitle>
      <ol class="top-sites">
        {sites.map((s, i) => (
          <li class="top-site" key={s.host}>
            <span class="top-site-rank mono">{String(i + 1).padStart(2, '0')}</span>
            <Sensitive when={isSensitive(s.host, s.sensitive === true)} class="top-site-host">
              {s.host}
            </Sensitive>
            <span class="top-site-visits mono">{formatCount(s.visit_count)} visits</span>
            <span class="top-site-bar" style={{ width: `${(s.visit_count / most) * 100}%` }} aria-hidden="true" />
          </li>
        ))}
      </ol>
    </section>
  );
}
