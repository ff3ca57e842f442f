// Turns a tracker's site (the registrable domain the back end gives with each
// tracker host) into the profile of the company behind it, falling back to a
// generic profile named after that domain.

import { FALLBACK_TRACKER, TRACKER_CATALOG, TRACKER_CATEGORIES, type TrackerCategory, type TrackerProfile } from '../data/trackerCatalog';

/** The catalog profile of a registrable domain, or the fallback named after it. */
export function lookupTracker(site: string): TrackerProfile {
  const domain = site.toLowerCase();
  const known = Object.prototype.hasOwnProperty.call(TRACKER_CATALOG, domain) ? TRACKER_CATALOG[domain] : undefined;
  return known ?? { name: domain, ...FALLBACK_TRACKER };
}

/** Label and emoji of a profile's category. */
export function trackerCategory(profile: TrackerProfile): TrackerCategory {
  return TRACKER_CATEGORIES[profile.category];
}
