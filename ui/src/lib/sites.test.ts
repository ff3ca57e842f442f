// Host rules: hosts of addresses and registrable domains.

import { describe, expect, it } from 'vitest';
import { TWO_LABEL_SUFFIXES } from '../data/publicSuffixes';
import { hostOfUrl, registrableDomainOf } from './sites';

describe('hostOfUrl', () => {
  it.each([
    ['https://www.example.com/path?q=1', 'example.com'],
    ['http://Mail.Google.com/mail/u/0/#inbox', 'mail.google.com'],
    ['https://user:pw@sub.example.org:8443/x', 'sub.example.org'],
    ['https://wwwx.example.com/', 'wwwx.example.com'],
    // Not parseable as an address: scheme-less text cut at the first slash.
    ['www.example.com/path', 'example.com'],
    ['example.com', 'example.com'],
    ['', ''],
    // Parses, but has no host.
    ['about:blank', ''],
  ])('%s → %s', (address, host) => {
    expect(hostOfUrl(address)).toBe(host);
  });
});

describe('registrableDomainOf', () => {
  it.each([
    ['mail.google.com', 'google.com'],
    ['WWW.Example.COM', 'example.com'],
    ['.doubleclick.net', 'doubleclick.net'],
    ['ad.eu.doubleclick.net', 'doubleclick.net'],
    ['news.bbc.co.uk', 'bbc.co.uk'],
    ['bbc.co.uk', 'bbc.co.uk'],
    ['www.tax.service.gov.uk', 'service.gov.uk'],
    // A two-label public suffix on its own is its own registrable domain.
    ['co.uk', 'co.uk'],
    ['www.gov.uk', 'gov.uk'],
    // A suffix the table does not know counts as one label.
    ['shop.example.co.de', 'co.de'],
    ['localhost', 'localhost'],
    ['', ''],
  ])('%s → %s', (host, domain) => {
    expect(registrableDomainOf(host)).toBe(domain);
  });

  it('knows exactly the seventeen two-label suffixes and keeps three labels under each', () => {
    expect(TWO_LABEL_SUFFIXES.size).toBe(17);
    for (const suffix of TWO_LABEL_SUFFIXES) {
      expect(registrableDomainOf(`a.b.${suffix}`)).toBe(`b.${suffix}`);
    }
  });
});
