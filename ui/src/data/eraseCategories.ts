// The six kinds of browser data the erase dialog offers, in display order,
// with their labels and whether each starts switched on.

import type { EraseCategoryKey } from '../types';

export type { EraseCategoryKey };

export interface EraseCategory {
  key: EraseCategoryKey;
  label: string;
  defaultOn: boolean;
  /** "warn" draws the detail in the warning tone. */
  tone: 'default' | 'warn';
}

export const eraseCategories: readonly EraseCategory[] = [
  { key: 'history', label: 'Browser history', defaultOn: true, tone: 'default' },
  { key: 'cookies_third_party', label: 'Tracking cookies', defaultOn: true, tone: 'default' },
  { key: 'cookies_first_party', label: 'Other cookies', defaultOn: true, tone: 'default' },
  { key: 'search_history', label: 'Search query history', defaultOn: true, tone: 'default' },
  { key: 'autofill', label: 'Form autofill', defaultOn: true, tone: 'default' },
  { key: 'saved_logins', label: 'Saved browser logins', defaultOn: false, tone: 'warn' },
];

/** How many of the most visited hosts are offered, and how many of them are kept by default. */
export const OFFERED_SITES = 12;
export const KEPT_BY_DEFAULT = 5;
