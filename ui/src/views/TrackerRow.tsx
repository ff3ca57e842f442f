// A tracking company on the results page: one row that opens into what the
// company is, who owns it and what it collects.

import { useState } from 'preact/hooks';
import { formatCount } from '../lib/format';
import { lookupTracker, trackerCategory } from '../lib/trackers';
import { Chevron } from './Chevron';
import './TrackerRow.css';

interface TrackerRowProps {
  host: string;
  /** The host's registrable domain, from the back end. */
  site: string;
  cookies: number;
}

let nextId = 0;

export function TrackerRow({ host, site, cookies }: TrackerRowProps) {
  const [open, setOpen] = useState(false);
  const [panelId] = useState(() => `tracker-panel-${++nextId}`);
  const profile = lookupTracker(site);
  const category = trackerCategory(profile);

  return (
    <div class={`tracker-row${open ? ' is-open' : ''}`} data-host={host}>
      <button type="button" class="tracker-head" aria-expanded={open} aria-controls={panelId} onClick={() => setOpen(!open)}>
        <span class="tracker-emoji" aria-hidden="true">
          {profile.emoji}
        </span>
        <span class="tracker-names">
          <span class="tracker-host">{host}</span>
          {profile.name !== host && <span class="tracker-name"> — {profile.name}</span>}
        </span>
        <span class="tracker-cookies mono">{formatCount(cookies)} cookies</span>
        <span class="tracker-hint">{open ? 'Hide' : 'Tap for details'}</span>
        <Chevron class="tracker-chevron" />
      </button>
      {open && (
        <div class="tracker-panel" id={panelId}>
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
      )}
    </div>
  );
}
