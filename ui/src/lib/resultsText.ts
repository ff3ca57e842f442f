// Texts of the results page that depend on the figures: the six headline
// totals, the list toggles and the lines of the closing panel.

import { keptTotal } from './keptTraces';
import type { AiHistoryScan, MultiScan } from '../types';
import { formatCount } from './format';
import type { ResultsData } from './results';

/** "1 browser", "3 browsers". */
export function plural(n: number, word: string, many = `${word}s`): string {
  return n === 1 ? word : many;
}

export type StatTone = 'default' | 'warn' | 'danger';

export interface StatCardData {
  label: string;
  value: number | string;
  caption: string;
  tone: StatTone;
  delay: number;
}

/** The six headline totals, in display order. */
export function statCards(scan: MultiScan, data: Pick<ResultsData, 'historyYears' | 'trackerCompanies'>): StatCardData[] {
  const companies = data.trackerCompanies;
  const years = data.historyYears;
  return [
    {
      delay: 120,
      label: 'History entries',
      value: scan.total_history,
      caption: years > 0 ? `going back ${years} ${plural(years, 'year')}` : 'across your browsers',
      tone: scan.total_history > 5000 ? 'danger' : 'default',
    },
    {
      delay: 180,
      label: 'Tracking cookies',
      value: scan.total_third_party,
      caption: `from ${companies} tracker ${plural(companies, 'company', 'companies')}`,
      tone: scan.total_third_party > 100 ? 'danger' : 'default',
    },
    {
      delay: 240,
      label: 'Cookies total',
      value: scan.total_cookies,
      caption: 'across your browsers and sites',
      tone: 'default',
    },
    {
      delay: 300,
      label: 'Saved passwords',
      value: scan.total_passwords,
      caption:
        scan.total_passwords > 0
          ? 'stored by your browsers — open to anyone who can use this account'
          : 'no browser-stored passwords detected',
      tone: scan.total_passwords > 0 ? 'danger' : 'default',
    },
    {
      delay: 360,
      label: 'Form-data entries',
      value: scan.total_autofill,
      caption: 'names, emails, addresses and queries your browsers remember',
      tone: scan.total_autofill > 0 ? 'warn' : 'default',
    },
    {
      delay: 420,
      label: 'Tracker companies',
      value: companies,
      caption: 'whose cookies your browsers hold',
      tone: companies > 3 ? 'danger' : 'default',
    },
  ];
}

/** Rows the recent-browsing list shows folded and unfolded. */
export const RECENT_FOLDED = 8;
export const RECENT_UNFOLDED = 28;
/** Searches shown before the reveal button. */
export const SEARCHES_FOLDED = 8;

/** The pill that unfolds recent browsing; null when there is nothing to unfold. */
export function recentToggleLabel(entries: number, showAll: boolean): string | null {
  if (entries <= RECENT_FOLDED) return null;
  return showAll ? 'Show less ▴' : `Show ${Math.min(entries, RECENT_UNFOLDED) - RECENT_FOLDED} more ▾`;
}

/** The footer button of the search list (without its chevron); null when every search already shows. */
export function searchesToggleLabel(count: number, showAll: boolean): string | null {
  if (count <= SEARCHES_FOLDED) return null;
  if (showAll) return 'Show fewer';
  const more = count - SEARCHES_FOLDED;
  return `Reveal ${more} more recent ${plural(more, 'search', 'searches')}`;
}

export interface ClosingLine {
  figure: string;
  text: string;
}

/**
 * The five lines of the closing panel (a sixth counts what the browsers keep
 * after clearing history, when they keep anything); together with the
 * cookies they make up the trace count.
 */
export function closingLines(scan: MultiScan, data: Pick<ResultsData, 'cookieSites' | 'trackerCompanies'>): ClosingLine[] {
  const companies = data.trackerCompanies;
  const kept = keptTotal(scan.browsers);
  return [
    { figure: formatCount(scan.total_history), text: 'history entries — every one kept on this computer' },
    { figure: formatCount(scan.total_cookies), text: `cookies still active across ${formatCount(data.cookieSites)} sites` },
    {
      figure: formatCount(scan.total_third_party),
      text: `tracker cookies from ${companies} tracking ${plural(companies, 'company', 'companies')}`,
    },
    { figure: formatCount(scan.total_passwords), text: 'passwords saved by your browsers on this account' },
    { figure: formatCount(scan.total_autofill), text: 'form entries — names, emails, addresses and searches your browsers remember' },
    ...(kept > 0
      ? [{ figure: formatCount(kept), text: 'entries kept after you clear history — open and closed tabs, site icons, downloads and typed text' }]
      : []),
  ];
}

/** "Chrome, Brave and Firefox" */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 1) return names.join('');
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

/** The closing panel's first fact: how many browsers the scan looked for, which, and how many it found. */
export function browsersCheckedFact(checked: readonly string[], installed: number): { figure: string; title: string; text: string } {
  const found = installed === 0 ? 'none of them installed here' : `${installed} of them installed here`;
  return {
    figure: formatCount(checked.length),
    title: `${plural(checked.length, 'browser')} checked`,
    text: checked.length > 0 ? `${joinNames(checked)} — ${found}.` : 'The scan found no browser records.',
  };
}

/**
 * Where the prompt section says its prompts came from, before the browser
 * stores: only the desktop apps the AI inventory found here, and the system's
 * temporary folders only on a Mac (where the scan reads them).
 */
export function promptAppSources(ai: Pick<AiHistoryScan, 'tools' | 'layout'> | null): string {
  const mac = !ai || !ai.layout || ai.layout === 'macos';
  if (!ai) return 'Pulled from the AI desktop apps’ folders and caches, plus';
  const has = (key: string) => ai.tools.some((t) => t.key === key && t.installed);
  const apps = [has('claude_desktop') && 'Claude', has('chatgpt') && 'ChatGPT'].filter((a): a is string => Boolean(a));
  if (apps.length === 0) return 'No Claude or ChatGPT desktop app here, so pulled from';
  const what = `${apps.join(' & ')} desktop ${plural(apps.length, 'app')} + ${plural(apps.length, 'its', 'their')} caches`;
  return `Pulled from ${what}${mac ? ' and OS temp folders' : ''}, plus`;
}
