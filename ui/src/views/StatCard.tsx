// One headline total: a label, a number that counts up, and a caption.

import type { StatTone } from '../lib/resultsText';
import { CountUp } from './CountUp';
import './StatCard.css';

interface StatCardProps {
  label: string;
  value: number | string;
  caption: string;
  tone?: StatTone;
  /** Milliseconds before the card rises in; the count starts 300 ms later. */
  delay?: number;
}

export function StatCard({ label, value, caption, tone = 'default', delay = 0 }: StatCardProps) {
  return (
    <div class="stat-card-rise anim-stagger-rise" style={{ '--delay': `${delay}ms` }}>
      <div class={`stat-card stat-tone-${tone}`} data-label={label}>
        <p class="stat-card-label">{label}</p>
        <p class="stat-card-value display-num" data-value={String(value)}>
          <span class={tone === 'danger' ? 'anim-danger-text' : undefined}>
            {typeof value === 'number' ? <CountUp to={value} delay={delay + 300} /> : value}
          </span>
        </p>
        <p class="stat-card-caption">{caption}</p>
      </div>
    </div>
  );
}
