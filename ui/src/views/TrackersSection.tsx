// The companies whose cookies are on this machine, most cookies first.

import { SectionTitle } from './SectionTitle';
import { TrackerRow } from './TrackerRow';
import './TrackersSection.css';

interface TrackersSectionProps {
  trackers: ReadonlyArray<{ host: string; site: string; cookie_count: number }>;
}

export function TrackersSection({ trackers }: TrackersSectionProps) {
  if (trackers.length === 0) return null;
  return (
    <section class="results-section" aria-labelledby="trackers-title" data-section="trackers">
      <SectionTitle id="trackers-title" note="👇 click any row for details">
        Companies tracking you <span class="section-title-count">— most cookies first</span>
      </SectionTitle>
      <div class="tracker-grid">
        {trackers.map((t) => (
          <TrackerRow key={t.host} host={t.host} site={t.site} cookies={t.cookie_count} />
        ))}
      </div>
    </section>
  );
}
