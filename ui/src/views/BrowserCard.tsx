// One installed browser's figures on the results page.

import { formatCount } from '../lib/format';
import type { BrowserScan } from '../types';
import { StoreWarnings } from './StoreWarnings';
import './BrowserCard.css';

interface BrowserCardProps {
  browser: BrowserScan;
  /** Position among the cards; staggers their entrance. */
  index: number;
}

export function BrowserCard({ browser, index }: BrowserCardProps) {
  const rows: Array<[string, number]> = [
    ['history', browser.history_total],
    ['cookies', browser.cookies_total],
    ['trackers', browser.cookies_third_party_estimate],
    ['logins', browser.passwords_count],
  ];
  return (
    <div class="browser-card anim-stagger-rise" style={{ '--delay': `${500 + 80 * index}ms` }} data-browser={browser.browser}>
      <p class="browser-card-name">
        <span class="browser-card-dot" aria-hidden="true" />
        {browser.browser}
      </p>
      <dl class="browser-card-table">
        {rows.map(([label, n]) => (
          <div class="browser-card-row" key={label}>
            <dt>{label}</dt>
            <dd>{formatCount(n ?? 0)}</dd>
          </div>
        ))}
      </dl>
      <StoreWarnings warnings={browser.warnings} subject={browser.browser} class="browser-card-warnings" />
    </div>
  );
}
