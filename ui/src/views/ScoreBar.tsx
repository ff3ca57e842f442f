// One labelled bar under the score gauge, filled to weight/max, with the
// points it stands for.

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
      <span class="score-bar-track" aria-hidden="true">
        <span class="score-bar-fill" style={{ width: `${pct}%` }} />
      </span>
      <span class="score-bar-points mono">−{Math.round(weight)}</span>
    </div>
  );
}
