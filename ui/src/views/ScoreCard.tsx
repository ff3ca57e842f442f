// The privacy score: a gauge that winds down from 100 to the score, its band
// in words, and four bars: the points each part of the inventory takes off.

import { useEffect, useState } from 'preact/hooks';
import {
  animatedScore,
  arcOffset,
  GAUGE_CENTRE,
  GAUGE_CIRCUMFERENCE,
  GAUGE_RADIUS,
  GAUGE_SIZE,
  isCritical,
  isPoor,
  knobAngle,
  SCORE_ANIMATION_MS,
  scoreBand,
  scoreBars,
} from '../lib/score';
import type { MultiScan } from '../types';
import { ScoreBar } from './ScoreBar';
import './ScoreCard.css';

/** The shown value: restarts at 100 whenever the score changes and eases to it on display frames. */
function useAnimatedScore(score: number): number {
  const [v, setV] = useState(100);
  useEffect(() => {
    let frame = 0;
    let start = 0;
    setV(100);
    const tick = (now: number) => {
      if (!start) start = now;
      const p = (now - start) / SCORE_ANIMATION_MS;
      setV(animatedScore(score, p));
      if (p < 1) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [score]);
  return v;
}

const RADAR_WEDGE = `M ${GAUGE_CENTRE} ${GAUGE_CENTRE} L ${GAUGE_CENTRE} ${GAUGE_CENTRE - GAUGE_RADIUS} A ${GAUGE_RADIUS} ${GAUGE_RADIUS} 0 0 1 ${GAUGE_CENTRE + GAUGE_RADIUS} ${GAUGE_CENTRE} Z`;

export function ScoreCard({ score, scan }: { score: number; scan: MultiScan }) {
  const v = useAnimatedScore(score);
  const critical = isCritical(v);
  const poor = isPoor(v);
  const band = scoreBand(v);

  return (
    <section
      class={`score-card${poor ? ' anim-danger-glow' : ''}`}
      aria-label="Privacy score"
      data-band={band.text}
    >
      <div class="score-card-head">
        <p class="eyebrow">Privacy Score</p>
        <p class={`score-card-status score-tone-${band.tone}`}>
          <span class={`score-card-dot${critical ? ' is-live anim-blink-dot' : ''}`} aria-hidden="true" />
          {critical ? 'Live threat' : 'Scanned'}
        </p>
      </div>

      <div class="score-card-body">
        <div class="score-gauge" style={{ width: `${GAUGE_SIZE}px`, height: `${GAUGE_SIZE}px` }}>
          <svg width={GAUGE_SIZE} height={GAUGE_SIZE} viewBox={`0 0 ${GAUGE_SIZE} ${GAUGE_SIZE}`} aria-hidden="true">
            <defs>
              <radialGradient id="score-halo">
                <stop offset="0%" stop-color="#b91c1c" stop-opacity="0.18" />
                <stop offset="60%" stop-color="#b91c1c" stop-opacity="0.06" />
                <stop offset="100%" stop-color="#b91c1c" stop-opacity="0" />
              </radialGradient>
              <linearGradient id="score-radar" x1="0" y1="0" x2="1" y2="0">
                <stop offset="0%" stop-color="rgba(185,28,28,0)" />
                <stop offset="100%" stop-color="rgba(185,28,28,0.55)" />
              </linearGradient>
              <linearGradient id="score-arc" x1="0" y1="0" x2="1" y2="1">
                <stop offset="0%" stop-color="#7f1d1d" />
                <stop offset="50%" stop-color="#b91c1c" />
                <stop offset="100%" stop-color="#e23a3a" />
              </linearGradient>
            </defs>
            {poor && <circle class="score-halo" cx={GAUGE_CENTRE} cy={GAUGE_CENTRE} r={105} fill="url(#score-halo)" />}
            {critical && <path class="score-radar anim-radar-sweep" d={RADAR_WEDGE} fill="url(#score-radar)" opacity="0.45" />}
            <circle class="score-track" cx={GAUGE_CENTRE} cy={GAUGE_CENTRE} r={GAUGE_RADIUS} fill="none" stroke-width="14" />
            <circle
              class={`score-arc${poor ? ' is-poor' : ''}`}
              cx={GAUGE_CENTRE}
              cy={GAUGE_CENTRE}
              r={GAUGE_RADIUS}
              fill="none"
              stroke="url(#score-arc)"
              stroke-width="14"
              stroke-linecap="round"
              stroke-dasharray={`${GAUGE_CIRCUMFERENCE}`}
              style={{ strokeDashoffset: `${arcOffset(v)}` }}
              transform={`rotate(-90 ${GAUGE_CENTRE} ${GAUGE_CENTRE})`}
            />
            <g class="score-knob" style={{ transform: `rotate(${knobAngle(v)}deg)` }}>
              <circle cx={GAUGE_CENTRE + GAUGE_RADIUS} cy={GAUGE_CENTRE} r={6} fill="#fff" stroke="#b91c1c" stroke-width="2.5" />
            </g>
          </svg>
          <div class="score-centre" data-testid="privacy-score" data-score={score}>
            <span class={`score-value display-num${poor ? ' is-poor' : ''}${critical ? ' anim-danger-text' : ''}`}>{v}</span>
            <span class="score-max">/ 100</span>
          </div>
        </div>

        <div class="score-card-side">
          <p class={`score-band score-tone-${band.tone}`} data-testid="score-band">
            {band.text}
          </p>
          <p class="score-subtitle">{band.subtitle}</p>
          <div class="score-bars" role="group" aria-labelledby="score-bars-title">
            <p class="score-bars-title" id="score-bars-title">
              Points off the score
            </p>
            {scoreBars(scan).map((bar) => (
              <ScoreBar key={bar.label} label={bar.label} weight={bar.weight} max={bar.max} />
            ))}
          </div>
        </div>
      </div>
    </section>
  );
}
