// Turns a tracker's site (the registrable domain the back end gives with each
// tracker host) into the profile of the company behind it, falling back to a
// generic profile named after that domain.

import {
  FALLBACK_TRACKER,
  TRACKER_CATALOG,
  TRACKER_CATEGORIES,
  type TrackerCategory,
  type TrackerCategoryKey,
  type TrackerProfile,
} from '../data/trackerCatalog';

/** The catalog's profile of a registrable domain, if it has one. */
function catalogEntry(domain: string): TrackerProfile | undefined {
  return Object.prototype.hasOwnProperty.call(TRACKER_CATALOG, domain) ? TRACKER_CATALOG[domain] : undefined;
}

/** The catalog profile of a registrable domain, or the fallback named after it. */
export function lookupTracker(site: string): TrackerProfile {
  const domain = site.toLowerCase();
  const known = catalogEntry(domain);
  return known ?? { name: domain, ...FALLBACK_TRACKER };
}

/**
 * Kinds of catalog entry whose domain is also a site people sign in to (a
 * social network, a search engine, a help desk); the others only serve
 * tracking.
 */
const SIGN_IN_CATEGORIES: ReadonlySet<TrackerCategoryKey> = new Set<TrackerCategoryKey>([
  'social-pixel',
  'search-engine',
  'chat-support',
  'marketing-automation',
]);

/**
 * Whether a site (registrable domain) only serves tracking: it is a catalog
 * entry of a tracking-only kind, or the inventory reported one of its hosts as
 * a tracker and the catalog does not know it as a site people sign in to.
 */
export function isTrackingOnlySite(site: string, reportedTrackerDomains: ReadonlySet<string>): boolean {
  const domain = site.toLowerCase();
  const known = catalogEntry(domain);
  if (known) return !SIGN_IN_CATEGORIES.has(known.category);
  return reportedTrackerDomains.has(domain);
}

/** Label and emoji of a profile's category. */
export function trackerCategory(profile: TrackerProfile): TrackerCategory {
  return TRACKER_CATEGORIES[profile.category];
}

/**
 * The company behind a tracker's site (registrable domain): the catalog's
 * owner for a known domain (so Google Analytics and DoubleClick are one
 * company), else the domain itself.
 */
export function trackerCompany(site: string): string {
  const domain = site.toLowerCase();
  const known = catalogEntry(domain);
  return known ? known.owner : domain;
}

/** How many different companies stand behind the sites. */
export function countTrackerCompanies(sites: Iterable<string>): number {
  const companies = new Set<string>();
  for (const site of sites) companies.add(trackerCompany(site));
  return companies.size;
}
