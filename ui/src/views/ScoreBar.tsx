// One labelled bar under the score gauge, filled to weight/max.

import './ScoreBar.css';

interface ScoreBarProps {
  label: string;
  weight: number;
  max: number;
}

export function ScoreBar({ label, weight, max }: ScoreBarProps) {
  const pct = max > 0 ? (weight / max) * 100 : 0;
  return (
    <div class="score-bar">
      <span class="score-bar-label">{label}</span>
      <span class="score-bar-track">
        <span class="score-bar-fill" style={{ width: `${pct}%` }} />
      </span>
    </div>
  );
}
