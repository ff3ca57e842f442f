// A live counter of the scan screen: a big number over a small label.

import { formatCount } from '../lib/format';

interface CounterTileProps {
  label: string;
  value: number | undefined;
}

export function CounterTile({ label, value }: CounterTileProps) {
  const shown = typeof value === 'number' ? formatCount(value) : '—';
  return (
    <div class="counter-tile">
      <div class="counter-value display-num">{shown}</div>
      <div class="counter-label">{label}</div>
    </div>
  );
}
