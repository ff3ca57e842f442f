// The erase selection: which kinds of browser data to erase and which sites
// to stay signed in to. Offered sites, defaults, the kept-site list and the
// number of items a selection covers, all from the browser inventory.

import { eraseCategories, KEPT_BY_DEFAULT, OFFERED_SITES, type EraseCategoryKey } from '../data/eraseCategories';
import type { EraseResult, EraseSelection, Flagged, MultiScan } from '../types';
import { formatCount } from './format';
import { isTrackingOnlySite } from './trackers';

export type { EraseSelection };

export interface OfferedSite {
  host: string;
  visits: number;
}

function num(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

/** A host as the classification writes it: lower case, without leading "www." labels. */
function bareHost(host: string): string {
  return host.toLowerCase().replace(/^(www\.)+/, '');
}

/**
 * The sites of flagged history entries. A flagged search names its query, not
 * a sensitive site, so a search page (an address with a "q" parameter) leaves
 * its engine out of this set.
 */
function sensitiveHosts(flagged: readonly Pick<Flagged, 'host' | 'url'>[]): Set<string> {
  const hosts = new Set<string>();
  for (const f of flagged) {
    if (typeof f.host !== 'string' || f.host === '') continue;
    let search = false;
    try {
      search = new URL(f.url).searchParams.has('q');
    } catch {
      // not an address: judged by its host alone
    }
    if (!search) hosts.add(bareHost(f.host));
  }
  return hosts;
}

/**
 * The most visited hosts over every browser of the scan (installed or not):
 * visit counts summed per host as written, largest first, ties in the order
 * first seen. Left out: hosts that only serve tracking (nobody signs in to
 * them), and the sites of flagged, sensitive history entries, which the
 * dialog must not put on screen by name.
 */
export function offeredSites(scan: MultiScan, flagged: readonly Pick<Flagged, 'host' | 'url'>[] = [], limit: number = OFFERED_SITES): OfferedSite[] {
  const trackerDomains = new Set<string>();
  for (const browser of scan.browsers ?? []) {
    for (const t of browser.top_trackers ?? []) if (typeof t.site === 'string' && t.site !== '') trackerDomains.add(t.site.toLowerCase());
  }
  const sensitive = sensitiveHosts(flagged);
  const sums = new Map<string, number>();
  for (const browser of scan.browsers ?? []) {
    for (const site of browser.top_sites ?? []) {
      if (typeof site.host !== 'string' || site.host === '') continue;
      if (isTrackingOnlySite(site.site ?? '', trackerDomains) || sensitive.has(bareHost(site.host))) continue;
      sums.set(site.host, (sums.get(site.host) ?? 0) + num(site.visit_count));
    }
  }
  // Array sort is stable, so equal sums keep their first-seen order.
  return [...sums]
    .map(([host, visits]) => ({ host, visits }))
    .sort((a, b) => b.visits - a.visits)
    .slice(0, limit);
}

/** The selection a fresh dialog starts from: the default switches and the first five offered sites kept. */
export function defaultEraseSelection(sites: readonly OfferedSite[]): EraseSelection {
  const flags = Object.fromEntries(eraseCategories.map((c) => [c.key, c.defaultOn])) as Record<EraseCategoryKey, boolean>;
  return { ...flags, keep_signed_in_hosts: sites.slice(0, KEPT_BY_DEFAULT).map((s) => s.host) };
}

/** Adds a host to the end of the kept list, or removes it when it is already kept. */
export function toggleKeptHost(kept: readonly string[], host: string): string[] {
  return kept.includes(host) ? kept.filter((h) => h !== host) : [...kept, host];
}

/** Cookies that are not counted as trackers; never below zero. */
export function otherCookies(scan: MultiScan): number {
  return Math.max(0, num(scan.total_cookies) - num(scan.total_third_party));
}

/** How many items each category covers. Search history is not counted; kept sites do not reduce cookies. */
export function categoryItems(scan: MultiScan): Record<EraseCategoryKey, number> {
  return {
    history: num(scan.total_history),
    cookies_third_party: num(scan.total_third_party),
    cookies_first_party: otherCookies(scan),
    search_history: 0,
    autofill: num(scan.total_autofill),
    saved_logins: num(scan.total_passwords),
  };
}

/** The number of items the switched-on categories cover. */
export function eraseTotal(scan: MultiScan, selection: EraseSelection): number {
  const items = categoryItems(scan);
  return eraseCategories.reduce((sum, c) => (selection[c.key] ? sum + items[c.key] : sum), 0);
}

/** What a dry run says would go: the items of every profile it would erase. */
export function previewTotal(result: EraseResult): number {
  return result.profiles
    .filter((p) => p.outcome === 'would_erase')
    .reduce((sum, p) => sum + Object.values(p.deleted).reduce<number>((n, c) => n + (c ?? 0), 0), 0);
}

/** The saved passwords a dry run says would go. */
export function previewPasswords(result: EraseResult): number {
  return result.profiles.filter((p) => p.outcome === 'would_erase').reduce((sum, p) => sum + (p.deleted.saved_logins ?? 0), 0);
}

/** The detail line under each category's label. */
export function categoryDetails(scan: MultiScan): Record<EraseCategoryKey, string> {
  const browsers = num(scan.installed_count);
  return {
    history: `${formatCount(num(scan.total_history))} entries across ${browsers} browser${browsers === 1 ? '' : 's'}`,
    cookies_third_party: `${formatCount(num(scan.total_third_party))} third-party tracker cookies`,
    cookies_first_party: `${formatCount(otherCookies(scan))} first-party (sites you keep are excluded)`,
    search_history: 'Things you typed into Google, Bing, Amazon search',
    autofill: `${formatCount(num(scan.total_autofill))} stored form entries (names, emails, addresses)`,
    saved_logins: `${formatCount(num(scan.total_passwords))} passwords saved in the browser — usually safer to keep`,
  };
}

/** "1 site", "5 sites". */
export function sitesText(n: number): string {
  return `${n} site${n === 1 ? '' : 's'}`;
}
