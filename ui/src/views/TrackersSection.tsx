// The companies whose cookies are on this machine, most cookies first, each
// with the tracker hosts of it that the inventory reported.

import type { TrackerGroup } from '../lib/results';
import { SectionTitle } from './SectionTitle';
import { TrackerRow } from './TrackerRow';
import './TrackersSection.css';

export function TrackersSection({ groups }: { groups: readonly TrackerGroup[] }) {
  if (groups.length === 0) return null;
  return (
    <section class="results-section" aria-labelledby="trackers-title" data-section="trackers">
      <SectionTitle id="trackers-title" note="👇 click any row for details">
        Companies tracking you <span class="section-title-count">— most cookies first</span>
      </SectionTitle>
      <div class="tracker-grid">
        {groups.map((g) => (
          <TrackerRow key={g.company} group={g} />
        ))}
      </div>
    </section>
  );
}
