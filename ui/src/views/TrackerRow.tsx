// A tracking company on the results page: one row naming the company and the
// tracker hosts of it found in the browsers, which opens into what each of its
// services is, who owns it and what it collects.

import { useState } from 'preact/hooks';
import { formatCount } from '../lib/format';
import type { TrackerGroup } from '../lib/results';
import { lookupTracker, trackerCategory } from '../lib/trackers';
import { Chevron } from './Chevron';
import './TrackerRow.css';

let nextId = 0;

export function TrackerRow({ group }: { group: TrackerGroup }) {
  const [open, setOpen] = useState(false);
  const [panelId] = useState(() => `tracker-panel-${++nextId}`);
  const first = group.hosts[0];
  // One profile per service of the company (its sites), with the cookies of its hosts.
  const profiles = new Map<string, { profile: ReturnType<typeof lookupTracker>; cookies: number }>();
  for (const h of group.hosts) {
    const profile = lookupTracker(h.site ?? h.host);
    const seen = profiles.get(profile.name);
    if (seen) seen.cookies += h.cookie_count;
    else profiles.set(profile.name, { profile, cookies: h.cookie_count });
  }
  const lead = profiles.values().next().value!.profile;
  const named = group.company !== first.host;

  return (
    <div class={`tracker-row${open ? ' is-open' : ''}`} data-host={first.host} data-company={group.company}>
      <button type="button" class="tracker-head" aria-expanded={open} aria-controls={panelId} onClick={() => setOpen(!open)}>
        <span class="tracker-emoji" aria-hidden="true">
          {lead.emoji}
        </span>
        <span class="tracker-names">
          {named && <span class="tracker-company">{group.company}</span>}
          <span class="tracker-hosts">
            {group.hosts.map((h, i) => (
              <span key={h.host}>
                {i > 0 && <span class="tracker-sep"> · </span>}
                <span class="tracker-host">{h.host}</span>
              </span>
            ))}
          </span>
        </span>
        <span class="tracker-cookies mono">{formatCount(group.cookie_count)} cookies</span>
        <Chevron class="tracker-chevron" />
      </button>
      {open && (
        <div class="tracker-panel" id={panelId}>
          {[...profiles.values()].map(({ profile, cookies }) => {
            const category = trackerCategory(profile);
            return (
              <div class="tracker-profile" key={profile.name}>
                {profiles.size > 1 && <p class="tracker-profile-name">{profile.name}</p>}
                <ul class="tracker-chips">
                  <li class="tracker-chip tracker-chip-category">
                    {category.emoji} {category.label}
                  </li>
                  <li class="tracker-chip">🏢 {profile.owner}</li>
                  <li class="tracker-chip">📍 {profile.hq}</li>
                  <li class="tracker-chip">🍪 {formatCount(cookies)} on your disk</li>
                </ul>
                <p class="tracker-summary">{profile.summary}</p>
                <div class="tracker-tracks">
                  <p class="tracker-tracks-title">👁️ What they collect about you</p>
                  <ul>
                    {profile.tracks.map((t) => (
                      <li key={t}>{t}</li>
                    ))}
                  </ul>
                </div>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
