// The erase selection: offered sites, default kept sites, the kept-site order,
// the item total for every combination of switches, and the detail lines.

import { describe, expect, it } from 'vitest';
import type { BrowserScan, EraseResult, MultiScan, TopSite } from '../types';
import {
  categoryDetails,
  defaultEraseSelection,
  eraseTotal,
  offeredSites,
  previewPasswords,
  previewTotal,
  sitesText,
  toggleKeptHost,
  type EraseSelection,
} from './eraseSelection';

function browser(name: string, installed: boolean, top_sites: TopSite[]): BrowserScan {
  return {
    browser: name,
    installed,
    profile_path: null,
    history_total: 0,
    history_oldest_unix: null,
    history_newest_unix: null,
    history_years_span: null,
    top_sites,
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

// The registrable domain as the back end gives it; these fixtures only use two-label sites.
const siteOf = (host: string): string => host.split('.').slice(-2).join('.');
const site = (host: string, visit_count: number): TopSite => ({ host, visit_count, site: siteOf(host) });

describe('offeredSites and the default kept sites', () => {
  it('sums visits per host over every browser, installed or not, keeps 12, and keeps the first 5', () => {
    const scan = multi([
      browser('Chrome', true, [site('a.com', 10), site('b.com', 50), site('c.com', 5), site('x1.com', 1), site('x2.com', 1)]),
      browser('Brave', false, [site('a.com', 45), site('d.com', 30), site('e.com', 30), site('A.com', 100)]),
      browser('Safari', true, [site('f.com', 4), site('g.com', 3), site('h.com', 2), site('i.com', 2), site('j.com', 2)]),
    ]);
    const sites = offeredSites(scan);
    expect(sites).toEqual([
      { host: 'A.com', visits: 100 }, // spelled differently, counted apart
      { host: 'a.com', visits: 55 },
      { host: 'b.com', visits: 50 },
      { host: 'd.com', visits: 30 }, // tie with e.com: first seen first
      { host: 'e.com', visits: 30 },
      { host: 'c.com', visits: 5 },
      { host: 'f.com', visits: 4 },
      { host: 'g.com', visits: 3 },
      { host: 'h.com', visits: 2 },
      { host: 'i.com', visits: 2 },
      { host: 'j.com', visits: 2 },
      { host: 'x1.com', visits: 1 },
    ]);
    expect(defaultEraseSelection(sites).keep_signed_in_hosts).toEqual(['A.com', 'a.com', 'b.com', 'd.com', 'e.com']);
  });

  it.each([
    ['no browsers at all', [], []],
    ['two hosts', [site('mail.example.com', 3), site('news.example.org', 9)], ['news.example.org', 'mail.example.com']],
    ['four hosts', [site('a.io', 1), site('b.io', 2), site('c.io', 3), site('d.io', 4)], ['d.io', 'c.io', 'b.io', 'a.io']],
  ])('keeps every site when there are fewer than five: %s', (_name, sites, kept) => {
    const scan = multi(sites.length ? [browser('Chrome', true, sites)] : []);
    expect(defaultEraseSelection(offeredSites(scan)).keep_signed_in_hosts).toEqual(kept);
  });

  it('offers no tracker host and no site of a flagged history entry', () => {
    const chrome = browser('Chrome', true, [
      site('www.google-analytics.com', 90), // catalog: analytics only
      site('stats.g.doubleclick.net', 80), // catalog: ad network
      site('pixel.quantserve.com', 70), // not in the catalog, but reported as a tracker host below
      site('facebook.com', 60), // a tracker host, and also a site people sign in to
      site('mail.example.com', 50),
      site('www.clinic-example.org', 40), // flagged as a health page
      site('www.google.com', 30), // only a search on it was flagged
      site('news.example.org', 20),
    ]);
    chrome.top_trackers = [
      { host: 'quantserve.com', cookie_count: 4, site: 'quantserve.com' },
      { host: 'facebook.com', cookie_count: 3, site: 'facebook.com' },
    ];
    const flagged = [
      { host: 'clinic-example.org', url: 'https://www.clinic-example.org/conditions/hiv-testing' },
      { host: 'google.com', url: 'https://www.google.com/search?q=hiv+test+near+me' },
    ];
    const sites = offeredSites(multi([chrome]), flagged);
    expect(sites.map((s) => s.host)).toEqual(['facebook.com', 'mail.example.com', 'www.google.com', 'news.example.org']);
    expect(defaultEraseSelection(sites).keep_signed_in_hosts).toEqual(['facebook.com', 'mail.example.com', 'www.google.com', 'news.example.org']);
  });

  it('starts with the five default switches on and saved logins off', () => {
    const { keep_signed_in_hosts: _kept, ...flags } = defaultEraseSelection([]);
    expect(flags).toEqual({
      history: true,
      cookies_third_party: true,
      cookies_first_party: true,
      search_history: true,
      autofill: true,
      saved_logins: false,
    });
  });
});

describe('toggleKeptHost', () => {
  it('removes a kept host and puts a host added again at the end', () => {
    let kept = ['a.com', 'b.com', 'c.com'];
    kept = toggleKeptHost(kept, 'a.com');
    expect(kept).toEqual(['b.com', 'c.com']);
    kept = toggleKeptHost(kept, 'z.com');
    kept = toggleKeptHost(kept, 'a.com');
    expect(kept).toEqual(['b.com', 'c.com', 'z.com', 'a.com']);
  });
});

describe('eraseTotal', () => {
  // Figures chosen so that every combination of switches gives a different sum.
  const scan = multi([], {
    total_history: 1000,
    total_cookies: 350,
    total_third_party: 200,
    total_autofill: 30,
    total_passwords: 4,
  });
  const counted: Record<keyof Omit<EraseSelection, 'keep_signed_in_hosts'>, number> = {
    history: 1000,
    cookies_third_party: 200,
    cookies_first_party: 150, // 350 cookies, 200 of them trackers
    search_history: 0, // adds nothing
    autofill: 30,
    saved_logins: 4,
  };
  const keys = Object.keys(counted) as (keyof typeof counted)[];
  const combinations = Array.from({ length: 1 << keys.length }, (_, mask) => {
    const on = keys.filter((_k, i) => mask & (1 << i));
    const expected = on.reduce((sum, k) => sum + counted[k], 0);
    return [on.join(' + ') || 'nothing', on, expected] as const;
  });

  it.each(combinations)('%s', (_name, on, expected) => {
    const selection: EraseSelection = {
      history: false,
      cookies_third_party: false,
      cookies_first_party: false,
      search_history: false,
      autofill: false,
      saved_logins: false,
      keep_signed_in_hosts: ['kept-sites.example', 'do-not-reduce.example'],
      ...Object.fromEntries(on.map((k) => [k, true])),
    };
    expect(eraseTotal(scan, selection)).toBe(expected);
  });

  it('is history + all cookies + autofill by default, and adds passwords when logins are switched on', () => {
    const defaults = defaultEraseSelection([]);
    expect(eraseTotal(scan, defaults)).toBe(1000 + 350 + 30);
    expect(eraseTotal(scan, { ...defaults, saved_logins: true })).toBe(1000 + 350 + 30 + 4);
  });

  it('never counts other cookies below zero when trackers outnumber the cookie total', () => {
    const odd = multi([], { total_cookies: 10, total_third_party: 25 });
    expect(eraseTotal(odd, defaultEraseSelection([]))).toBe(25);
    expect(categoryDetails(odd).cookies_first_party).toBe('0 first-party (sites you keep are excluded)');
  });
});

describe('details and counts', () => {
  it.each([
    [1, 'entries across 1 browser'],
    [3, 'entries across 3 browsers'],
    [0, 'entries across 0 browsers'],
  ])('history detail with %i installed browsers', (installed, text) => {
    const details = categoryDetails(multi([], { total_history: 1234, installed_count: installed }));
    expect(details.history).toBe(`${(1234).toLocaleString()} ${text}`);
  });

  it('describes every category from the scan', () => {
    const details = categoryDetails(multi([], { total_third_party: 7, total_cookies: 9, total_autofill: 5, total_passwords: 2 }));
    expect(details).toMatchObject({
      cookies_third_party: '7 third-party tracker cookies',
      cookies_first_party: '2 first-party (sites you keep are excluded)',
      search_history: 'Things you typed into Google, Bing, Amazon search',
      autofill: '5 stored form entries (names, emails, addresses)',
      saved_logins: '2 passwords saved in the browser — usually safer to keep',
    });
  });

  it.each([
    [0, '0 sites'],
    [1, '1 site'],
    [5, '5 sites'],
  ])('sitesText(%i)', (n, text) => expect(sitesText(n)).toBe(text));
});

describe('previewTotal and previewPasswords', () => {
  it('count only the profiles the dry run would erase, each category once', () => {
    const result: EraseResult = {
      dry_run: true,
      profiles: [
        { browser: 'Chrome', profile: '/a', outcome: 'would_erase', deleted: { history: 10, search_history: 2, saved_logins: 3 }, message: '' },
        { browser: 'Firefox', profile: '/b', outcome: 'refused', deleted: { history: 99 }, message: 'close Firefox first' },
        { browser: 'Chrome', profile: '/c', outcome: 'failed', deleted: { saved_logins: 7 }, message: 'History: refused' },
        { browser: 'Safari', profile: '/d', outcome: 'would_erase', deleted: {}, message: '' },
      ],
      skipped: [],
      backup: null,
    };
    expect(previewTotal(result)).toBe(15);
    expect(previewPasswords(result)).toBe(3);
  });
});
