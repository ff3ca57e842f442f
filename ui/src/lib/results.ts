// Figures the results page derives from one browser inventory: the installed
// browsers, recent domains, searches, top sites, trackers and their companies,
// and the trace count. Every figure is a count of the inventory's records.

import type { BrowserScan, MultiScan, RecentSearch, RecentVisit, TopSite, TopTracker } from '../types';
import { countTrackerCompanies, trackerCompany } from './trackers';

const numberOrZero = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Sorts a copy newest first by the given time; equal times keep their order. */
function newestFirst<T>(items: readonly T[], time: (item: T) => number | null | undefined): T[] {
  return items
    .map((item, index) => ({ item, index, t: time(item) ?? 0 }))
    .sort((a, b) => b.t - a.t || a.index - b.index)
    .map((e) => e.item);
}

export type Aggregated<T, N extends string> = Omit<T, 'host' | N> & { host: string } & { [K in N]: number };

/**
 * Groups items by the exact text of their key field and sums the number field.
 * Each group keeps the fields of its first item; largest sum first, ties in
 * first-seen order.
 */
export function aggregateBy<T extends object, N extends string>(
  items: readonly T[],
  keyField: keyof T & string,
  numField: N,
): Array<Aggregated<T, N>> {
  const groups = new Map<string, { first: T; sum: number; order: number }>();
  for (const item of items) {
    const fields = item as Record<string, unknown>;
    const raw = fields[keyField];
    const key = raw == null ? '' : String(raw);
    const value = numberOrZero(fields[numField]);
    const group = groups.get(key);
    if (group) group.sum += value;
    else groups.set(key, { first: item, sum: value, order: groups.size });
  }
  return [...groups.entries()]
    .sort(([, a], [, b]) => b.sum - a.sum || a.order - b.order)
    .map(([key, g]) => ({ ...g.first, host: key, [numField]: g.sum }) as unknown as Aggregated<T, N>);
}

/** One line of the recent-browsing list: a site with its latest visit. */
export interface RecentDomain {
  host: string;
  title: string;
  url: string;
  last_visit_unix: number | null;
  visit_count: number;
  /** The judge placed the visit shown (its address or title) in a sensitive category. */
  sensitive: boolean;
}

/**
 * Each site once, newest visit first, with the title and time of that visit
 * and the visit count of its top-site tally (1 when it has none).
 */
export function recentDomains(visits: readonly RecentVisit[], sites: readonly TopSite[], limit: number): RecentDomain[] {
  const tally = new Map<string, number>();
  for (const site of sites) {
    const d = site.site ?? '';
    tally.set(d, (tally.get(d) ?? 0) + numberOrZero(site.visit_count));
  }
  const taken = new Set<string>();
  const out: RecentDomain[] = [];
  for (const visit of newestFirst(visits, (v) => v.last_visit_unix)) {
    if (out.length >= limit) break;
    const d = visit.site ?? '';
    if (!d || taken.has(d)) continue;
    taken.add(d);
    out.push({
      host: d,
      title: visit.title ?? '',
      url: visit.url,
      last_visit_unix: visit.last_visit_unix ?? null,
      visit_count: tally.has(d) ? tally.get(d)! : 1,
      sensitive: visit.sensitive === true,
    });
  }
  return out;
}

/** One company of the tracker list, with every host of it the inventory reported. */
export interface TrackerGroup {
  company: string;
  /** Its hosts, most cookies first. */
  hosts: Array<Aggregated<TopTracker, 'cookie_count'>>;
  cookie_count: number;
}

/** Tracker hosts grouped by the company behind them, most cookies first (ties in first-seen order). */
export function trackerGroups(trackers: ReadonlyArray<Aggregated<TopTracker, 'cookie_count'>>): TrackerGroup[] {
  const groups = new Map<string, TrackerGroup>();
  for (const t of trackers) {
    const company = trackerCompany(t.site ?? t.host);
    const group = groups.get(company);
    if (group) {
      group.hosts.push(t);
      group.cookie_count += t.cookie_count;
    } else groups.set(company, { company, hosts: [t], cookie_count: t.cookie_count });
  }
  return [...groups.values()].sort((a, b) => b.cookie_count - a.cookie_count);
}

/** Everything the results page lists, worked out once per scan. */
export interface ResultsData {
  /** Every browser the inventory looked for, installed or not, by name. */
  checked: string[];
  installed: BrowserScan[];
  recentDomains: RecentDomain[];
  searches: RecentSearch[];
  topSites: Array<Aggregated<TopSite, 'visit_count'>>;
  trackers: Array<Aggregated<TopTracker, 'cookie_count'>>;
  /** The companies behind every reported tracker host, with their hosts (the list shows the first companies). */
  trackerCompanyGroups: TrackerGroup[];
  /** Companies behind every tracker host the inventory reported (the list shows the first hosts only). */
  trackerCompanies: number;
  historyYears: number;
  /** Sum of the installed browsers' cookie domains. */
  cookieSites: number;
  traces: number;
}

export const RECENT_DOMAIN_LIMIT = 50;
export const SEARCH_LIMIT = 58;
export const TOP_SITE_LIMIT = 10;
export const TRACKER_LIMIT = 8;

/** history + cookies + form entries, as counted by the inventory. */
export function traceCount(scan: Pick<MultiScan, 'total_history' | 'total_cookies' | 'total_autofill'>): number {
  return numberOrZero(scan.total_history) + numberOrZero(scan.total_cookies) + numberOrZero(scan.total_autofill);
}

export function deriveResults(scan: MultiScan): ResultsData {
  const installed = (scan.browsers ?? []).filter((b) => b.installed);
  const all = <T>(pick: (b: BrowserScan) => readonly T[] | null | undefined): T[] => installed.flatMap((b) => pick(b) ?? []);
  const trackers = aggregateBy(all((b) => b.top_trackers), 'host', 'cookie_count');
  return {
    checked: (scan.browsers ?? []).map((b) => b.browser),
    installed,
    recentDomains: recentDomains(all((b) => b.recent_visits), all((b) => b.top_sites), RECENT_DOMAIN_LIMIT),
    searches: newestFirst(all((b) => b.recent_searches), (s) => s.last_used_unix).slice(0, SEARCH_LIMIT),
    topSites: aggregateBy(all((b) => b.top_sites), 'host', 'visit_count').slice(0, TOP_SITE_LIMIT),
    trackers: trackers.slice(0, TRACKER_LIMIT),
    trackerCompanyGroups: trackerGroups(trackers).slice(0, TRACKER_LIMIT),
    trackerCompanies: countTrackerCompanies(trackers.map((t) => t.site ?? '')),
    historyYears: installed.reduce((max, b) => Math.max(max, numberOrZero(b.history_years_span)), 0),
    cookieSites: installed.reduce((sum, b) => sum + numberOrZero(b.cookies_unique_domains), 0),
    traces: traceCount(scan),
  };
}
