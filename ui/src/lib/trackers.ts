// Turns a tracker host from the browser inventory into the profile of the
// company behind it, falling back to a generic profile named after its domain.

import {
  FALLBACK_TRACKER,
  TRACKER_CATALOG,
  TRACKER_CATEGORIES,
  type TrackerCategory,
  type TrackerCategoryKey,
  type TrackerProfile,
} from '../data/trackerCatalog';
import { registrableDomainOf } from './sites';

/** The catalog's profile of a registrable domain, if it has one. */
function catalogEntry(domain: string): TrackerProfile | undefined {
  return Object.prototype.hasOwnProperty.call(TRACKER_CATALOG, domain) ? TRACKER_CATALOG[domain] : undefined;
}

/** The catalog profile of the host's registrable domain, or the fallback named after that domain. */
export function lookupTracker(host: string): TrackerProfile {
  const domain = registrableDomainOf(host);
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
 * Whether a host only serves tracking: its domain is a catalog entry of a
 * tracking-only kind, or the inventory reported it as a tracker host and the
 * catalog does not know it as a site people sign in to.
 */
export function isTrackingOnlyHost(host: string, reportedTrackerDomains: ReadonlySet<string>): boolean {
  const domain = registrableDomainOf(host);
  const known = catalogEntry(domain);
  if (known) return !SIGN_IN_CATEGORIES.has(known.category);
  return reportedTrackerDomains.has(domain);
}

/** Label and emoji of a profile's category. */
export function trackerCategory(profile: TrackerProfile): TrackerCategory {
  return TRACKER_CATEGORIES[profile.category];
}

/**
 * The company behind a tracker host: the catalog's owner for a known domain
 * (so Google Analytics and DoubleClick are one company), else the host's
 * registrable domain.
 */
export function trackerCompany(host: string): string {
  const domain = registrableDomainOf(host);
  const known = catalogEntry(domain);
  return known ? known.owner : domain;
}

/** How many different companies stand behind the hosts. */
export function countTrackerCompanies(hosts: Iterable<string>): number {
  const companies = new Set<string>();
  for (const host of hosts) companies.add(trackerCompany(host));
  return companies.size;
}
