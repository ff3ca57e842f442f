// Turns a tracker host from the browser inventory into the profile of the
// company behind it, falling back to a generic profile named after its domain.

import { FALLBACK_TRACKER, TRACKER_CATALOG, TRACKER_CATEGORIES, type TrackerCategory, type TrackerProfile } from '../data/trackerCatalog';
import { registrableDomainOf } from './sites';

/** The catalog profile of the host's registrable domain, or the fallback named after that domain. */
export function lookupTracker(host: string): TrackerProfile {
  const domain = registrableDomainOf(host);
  const known = Object.prototype.hasOwnProperty.call(TRACKER_CATALOG, domain) ? TRACKER_CATALOG[domain] : undefined;
  return known ?? { name: domain, ...FALLBACK_TRACKER };
}

/** Label and emoji of a profile's category. */
export function trackerCategory(profile: TrackerProfile): TrackerCategory {
  return TRACKER_CATEGORIES[profile.category];
}
