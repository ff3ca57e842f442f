// Host rules of the results page: the host of an address and the registrable
// domain ("site") that recent browsing, trackers and icons are grouped by.

import { TWO_LABEL_SUFFIXES } from '../data/publicSuffixes';

const WWW = /^www\./i;
const WEB_SCHEME = /^https?:\/\//i;

/** The host of an address without a leading "www."; a best-effort cut when it does not parse. */
export function hostOfUrl(address: string): string {
  try {
    return new URL(address).hostname.replace(WWW, '');
  } catch {
    const rest = address.replace(WEB_SCHEME, '').replace(WWW, '');
    const slash = rest.indexOf('/');
    return slash < 0 ? rest : rest.slice(0, slash);
  }
}

/** The registrable domain of a host: "mail.google.com" → "google.com", "news.bbc.co.uk" → "bbc.co.uk". */
export function registrableDomainOf(host: string): string {
  const lower = host.toLowerCase().replace(WWW, '');
  const labels = lower.split('.');
  if (labels.length < 2) return lower;
  const lastTwo = labels.slice(-2).join('.');
  if (TWO_LABEL_SUFFIXES.has(lastTwo) && labels.length >= 3) return labels.slice(-3).join('.');
  return lastTwo;
}
