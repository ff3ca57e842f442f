// Tracker catalog: its entries are well formed, and sites find their profile.

import { describe, expect, it } from 'vitest';
import { TRACKER_CATALOG, TRACKER_CATEGORIES } from '../data/trackerCatalog';
import { lookupTracker, trackerCategory } from './trackers';

describe('tracker catalog', () => {
  const entries = Object.entries(TRACKER_CATALOG);

  it('holds 52 distinct companies, each keyed by a lower-case registrable domain', () => {
    expect(entries).toHaveLength(52);
    expect(new Set(entries.map(([, p]) => p.name)).size).toBe(52);
    for (const [domain] of entries) {
      expect(domain).toBe(domain.toLowerCase());
      expect(domain).toMatch(/^[a-z0-9-]+(\.[a-z0-9-]+)+$/);
      expect(domain.startsWith('www.')).toBe(false);
    }
  });

  it('gives every entry a known category, a summary and one to four tracked points', () => {
    for (const [domain, p] of entries) {
      expect(TRACKER_CATEGORIES[p.category], domain).toBeDefined();
      expect(p.summary.length, domain).toBeGreaterThan(40);
      expect(p.tracks.length, domain).toBeGreaterThanOrEqual(1);
      expect(p.tracks.length, domain).toBeLessThanOrEqual(4);
      expect(p.owner && p.hq && p.emoji, domain).toBeTruthy();
    }
  });

  it('keeps the eleven category labels', () => {
    expect(Object.values(TRACKER_CATEGORIES).map((c) => `${c.emoji} ${c.label}`)).toEqual([
      '🎯 Ad network',
      '🔁 Retargeting',
      '📊 Analytics',
      '📱 Social pixel',
      '📰 Content recommendation',
      '🔍 Search engine',
      '📈 Audience measurement',
      '🎥 Session replay',
      '🆔 Identity graph',
      '💬 Chat / support',
      '📨 Marketing automation',
    ]);
  });
});

describe('lookupTracker', () => {
  it.each([
    // The sites the back end gives for the hosts in the comments.
    ['doubleclick.net', 'Google DoubleClick'], // .doubleclick.net, ad.eu.doubleclick.net
    ['google-analytics.com', 'Google Analytics'], // www.google-analytics.com
    ['facebook.net', 'Meta Pixel CDN'], // connect.facebook.net
    ['facebook.com', 'Meta Pixel (Facebook)'],
    ['t.co', 'X / Twitter Link Wrapper'],
    ['yandex.ru', 'Yandex'], // mc.yandex.ru
    ['criteo.net', 'Criteo CDN'], // static.criteo.net
    ['Scorecardresearch.com', 'Comscore'], // B.Scorecardresearch.com
  ])('%s → %s', (site, name) => {
    expect(lookupTracker(site).name).toBe(name);
  });

  it('shows its own emoji beside a different category emoji', () => {
    const amazon = lookupTracker('amazon-adsystem.com');
    expect(amazon.emoji).toBe('🛒');
    expect(trackerCategory(amazon)).toEqual({ label: 'Retargeting', emoji: '🔁' });
  });

  it('keeps the quoted texts as written', () => {
    expect(lookupTracker('clarity.ms').tracks).toEqual([
      'Mouse movements pixel-by-pixel',
      'Every click and scroll',
      'Form fills (with masking — but fields can be misconfigured)',
      'Heatmaps aggregated across thousands of sessions',
    ]);
    expect(lookupTracker('criteo.com').summary).toBe(
      "The biggest retargeting company on the open web. They're why the shoes you looked at on one site follow you around for 30 days.",
    );
  });

  it('builds the fallback profile from the site of an unknown host', () => {
    const p = lookupTracker('example.co.uk'); // pixel.unknown-ads.example.co.uk
    expect(p).toMatchObject({ name: 'example.co.uk', emoji: '🌐', owner: 'Unknown', hq: 'Unknown', category: 'ad-network' });
    expect(trackerCategory(p)).toEqual({ label: 'Ad network', emoji: '🎯' });
    expect(p.tracks).toHaveLength(3);
  });

  it('does not take inherited object keys for catalog entries', () => {
    expect(lookupTracker('constructor').name).toBe('constructor');
    expect(lookupTracker('toString').owner).toBe('Unknown');
  });
});
