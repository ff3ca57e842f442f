// Figures derived from the browser inventory: grouping, recent domains,
// searches, trackers and the trace count.

import { describe, expect, it } from 'vitest';
import type { BrowserScan, MultiScan } from '../types';
import { aggregateBy, deriveResults, recentDomains, traceCount } from './results';

function browser(name: string, fields: Partial<BrowserScan> = {}): BrowserScan {
  return {
    browser: name,
    installed: true,
    profile_path: `/p/${name}`,
    history_total: 0,
    history_oldest_unix: null,
    history_newest_unix: null,
    history_years_span: null,
    top_sites: [],
    recent_visits: [],
    recent_searches: [],
    cookies_total: 0,
    cookies_unique_domains: 0,
    cookies_third_party_estimate: 0,
    top_trackers: [],
    passwords_count: 0,
    autofill_entries: 0,
    warnings: [],
    profiles: [],
    ...fields,
  };
}

function multi(browsers: BrowserScan[], totals: Partial<MultiScan> = {}): MultiScan {
  return {
    browsers,
    total_history: 0,
    total_cookies: 0,
    total_third_party: 0,
    total_passwords: 0,
    total_autofill: 0,
    installed_count: browsers.filter((b) => b.installed).length,
    ...totals,
  };
}

describe('aggregateBy', () => {
  it.each([
    {
      name: 'sums one host across browsers and orders by sum',
      items: [
        { host: 'a.com', visit_count: 5 },
        { host: 'b.com', visit_count: 7 },
        { host: 'a.com', visit_count: 4 },
      ],
      out: [
        ['a.com', 9],
        ['b.com', 7],
      ],
    },
    {
      name: 'keeps hosts spelled with different capitals apart',
      items: [
        { host: 'A.com', visit_count: 1 },
        { host: 'a.com', visit_count: 1 },
      ],
      out: [
        ['A.com', 1],
        ['a.com', 1],
      ],
    },
    {
      name: 'breaks ties in first-seen order',
      items: [
        { host: 'z.com', visit_count: 3 },
        { host: 'y.com', visit_count: 1 },
        { host: 'x.com', visit_count: 3 },
        { host: 'y.com', visit_count: 2 },
      ],
      out: [
        ['z.com', 3],
        ['y.com', 3],
        ['x.com', 3],
      ],
    },
    {
      name: 'counts values that are not numbers as 0',
      items: [
        { host: 'a.com', visit_count: null },
        { host: 'a.com', visit_count: '4' },
        { host: 'b.com', visit_count: Number.NaN },
        { host: 'b.com', visit_count: 2 },
      ],
      out: [
        ['b.com', 2],
        ['a.com', 0],
      ],
    },
    { name: 'is empty for no items', items: [], out: [] },
  ])('$name', ({ items, out }) => {
    const grouped = aggregateBy(items as Array<{ host: string; visit_count: number }>, 'host', 'visit_count');
    expect(grouped.map((g) => [g.host, g.visit_count])).toEqual(out);
  });

  it('keeps the other fields of the first item and writes the key as host', () => {
    const items = [
      { domain: 'a.com', cookies: 2, first: true },
      { domain: 'a.com', cookies: 3, first: false },
    ];
    expect(aggregateBy(items, 'domain', 'cookies')).toEqual([{ domain: 'a.com', host: 'a.com', cookies: 5, first: true }]);
  });
});

describe('recentDomains', () => {
  // `site` as the back end gives it: the registrable domain of the address's host.
  const visit = (url: string, title: string, t: number | null, site: string) => ({ url, title, last_visit_unix: t, site });

  it('lists each site once with its newest visit and its top-site tally', () => {
    const visits = [
      visit('https://mail.google.com/mail', 'Inbox', 100, 'google.com'),
      { ...visit('https://docs.google.com/d/1', 'Budget', 300, 'google.com'), sensitive: true },
      visit('https://github.com/', 'GitHub', 200, 'github.com'),
      visit('https://www.github.com/pulls', 'Pulls', 50, 'github.com'),
    ];
    const sites = [
      { host: 'mail.google.com', visit_count: 40, site: 'google.com' },
      { host: 'google.com', visit_count: 2, site: 'google.com' },
      { host: 'github.com', visit_count: 10, site: 'github.com' },
    ];
    expect(recentDomains(visits, sites, 50)).toEqual([
      { host: 'google.com', title: 'Budget', url: 'https://docs.google.com/d/1', last_visit_unix: 300, visit_count: 42, sensitive: true },
      { host: 'github.com', title: 'GitHub', url: 'https://github.com/', last_visit_unix: 200, visit_count: 10, sensitive: false },
    ]);
  });

  it('gives a site without a tally a count of 1, puts unknown times last and skips hostless addresses', () => {
    const visits = [
      visit('about:blank', '', 500, ''),
      visit('https://a.example.org/', 'A', null, 'example.org'),
      visit('https://b.example.net/', 'B', 10, 'example.net'),
      visit('file:///Users/me/x.html', 'local', 400, ''),
    ];
    expect(recentDomains(visits, [], 50).map((d) => [d.host, d.visit_count, d.title])).toEqual([
      ['example.net', 1, 'B'],
      ['example.org', 1, 'A'],
    ]);
  });

  it('keeps equal times in their order and stops at the limit', () => {
    const visits = ['a', 'b', 'c', 'd'].map((s) => visit(`https://${s}.com/`, s, 7, `${s}.com`));
    expect(recentDomains(visits, [], 3).map((d) => d.host)).toEqual(['a.com', 'b.com', 'c.com']);
  });
});

// The registrable domain as the back end gives it; these fixtures only use two-label sites.
const siteOf = (host: string): string => host.split('.').slice(-2).join('.');

describe('deriveResults', () => {
  it('reads only installed browsers', () => {
    const scan = multi([
      browser('Chrome', { history_years_span: 2.5, cookies_unique_domains: 30, top_sites: [{ host: 'a.com', visit_count: 3, site: siteOf('a.com') }] }),
      browser('Opera', { installed: false, history_years_span: 9, cookies_unique_domains: 99, top_sites: [{ host: 'z.com', visit_count: 99, site: siteOf('z.com') }] }),
      browser('Safari', { history_years_span: null, cookies_unique_domains: 5, top_sites: [{ host: 'a.com', visit_count: 4, site: siteOf('a.com') }] }),
    ]);
    const data = deriveResults(scan);
    expect(data.installed.map((b) => b.browser)).toEqual(['Chrome', 'Safari']);
    expect(data.historyYears).toBe(2.5);
    expect(data.cookieSites).toBe(35);
    expect(data.topSites.map((s) => [s.host, s.visit_count])).toEqual([['a.com', 7]]);
  });

  it('merges searches newest first, unknown times last, and keeps 58', () => {
    const searches = (prefix: string, n: number, t0: number) =>
      Array.from({ length: n }, (_, i) => ({ query: `${prefix}${i}`, last_used_unix: t0 + i }));
    const scan = multi([
      browser('Chrome', { recent_searches: [...searches('c', 40, 1000), { query: 'never', last_used_unix: null }] }),
      browser('Brave', { recent_searches: searches('b', 30, 1020) }),
    ]);
    const got = deriveResults(scan).searches;
    expect(got).toHaveLength(58);
    expect(got[0]).toEqual({ query: 'b29', last_used_unix: 1049 });
    expect(got.slice(0, 3).map((s) => s.query)).toEqual(['b29', 'b28', 'b27']);
    expect(got.map((s) => s.query)).not.toContain('never');
  });

  it('keeps the 10 busiest sites and the 8 trackers with most cookies', () => {
    const scan = multi([
      browser('Chrome', {
        top_sites: Array.from({ length: 12 }, (_, i) => ({ host: `h${i}.com`, visit_count: i, site: `h${i}.com` })),
        top_trackers: Array.from({ length: 11 }, (_, i) => ({ host: `h${i}.com`, cookie_count: i, site: `h${i}.com` })),
      }),
    ]);
    const data = deriveResults(scan);
    expect(data.topSites.map((s) => s.host)).toEqual(['h11.com', 'h10.com', 'h9.com', 'h8.com', 'h7.com', 'h6.com', 'h5.com', 'h4.com', 'h3.com', 'h2.com']);
    expect(data.trackers).toHaveLength(8);
    expect(data.trackers[0]).toEqual({ host: 'h10.com', cookie_count: 10, site: siteOf('h10.com') });
  });

  it('leaves every list empty when no browser is installed, but names every browser looked for', () => {
    const data = deriveResults(multi([browser('Chrome', { installed: false, recent_searches: [{ query: 'x', last_used_unix: 1 }] }), browser('Firefox', { installed: false })]));
    expect([data.installed, data.recentDomains, data.searches, data.topSites, data.trackers]).toEqual([[], [], [], [], []]);
    expect(data.historyYears).toBe(0);
    expect(data.trackerCompanies).toBe(0);
    expect(data.checked).toEqual(['Chrome', 'Firefox']);
  });

  it('counts tracker companies by company over every reported tracker host, not by host', () => {
    const scan = multi([
      browser('Chrome', {
        top_trackers: [
          { host: 'stats.g.doubleclick.net', cookie_count: 9, site: siteOf('stats.g.doubleclick.net') },
          { host: 'www.google-analytics.com', cookie_count: 8, site: siteOf('www.google-analytics.com') },
          { host: 'googletagmanager.com', cookie_count: 7, site: siteOf('googletagmanager.com') },
          { host: 'facebook.com', cookie_count: 6, site: siteOf('facebook.com') },
          { host: 'connect.facebook.net', cookie_count: 5, site: siteOf('connect.facebook.net') },
          { host: 'bat.bing.com', cookie_count: 4, site: siteOf('bat.bing.com') },
        ],
      }),
      browser('Brave', {
        top_trackers: [
          { host: 'clarity.ms', cookie_count: 3, site: siteOf('clarity.ms') },
          { host: 'quantserve.com', cookie_count: 2, site: siteOf('quantserve.com') },
          { host: 'pixel.quantserve.com', cookie_count: 1, site: siteOf('pixel.quantserve.com') },
        ],
      }),
    ]);
    // Google; Meta; Microsoft (Bing and Clarity); quantserve.com, unknown to the catalog, by its domain.
    const data = deriveResults(scan);
    expect(data.trackerCompanies).toBe(4);
    // The list shows each company once, with its hosts, most cookies first.
    expect(data.trackerCompanyGroups.map((g) => [g.company, g.cookie_count, g.hosts.map((h) => h.host)])).toEqual([
      ['Google (Alphabet)', 24, ['stats.g.doubleclick.net', 'www.google-analytics.com', 'googletagmanager.com']],
      ['Meta', 11, ['facebook.com', 'connect.facebook.net']],
      ['Microsoft', 7, ['bat.bing.com', 'clarity.ms']],
      ['quantserve.com', 3, ['quantserve.com', 'pixel.quantserve.com']],
    ]);
  });
});

describe('traceCount', () => {
  it.each([
    // Only what the inventory counted: no fixed extra for caches nothing measured.
    [{ total_history: 1000, total_cookies: 200, total_autofill: 5 }, 1205],
    [{ total_history: 0, total_cookies: 0, total_autofill: 0 }, 0],
  ])('%o → %d', (totals, expected) => {
    expect(traceCount(totals)).toBe(expected);
  });
});
