// A small count chip: a label and "×" with its count.

import { formatCount } from '../lib/format';
import './classifierSections.css';

export function CountChip({ label, count }: { label: string; count: number }) {
  return (
    <li class="count-chip">
      {label} <span class="count-chip-n mono">×{formatCount(count)}</span>
    </li>
  );
}
