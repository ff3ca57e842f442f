// The welcome screen's picture: a stream of binary digits passes a magnifying
// lens, one revealing line at a time becomes readable in it, then drifts off
// and falls apart into particles. Decorative only.

import { useMemo } from 'preact/hooks';
import { lensSnippets } from '../data/welcome';
import { makeDigits, makeParticles, SNIPPET_SLOT_S } from '../lib/illustration';
import './WelcomeIllustration.css';

const CX = 230;
const CY = 110;
const R = 78;

function LensGlass() {
  return (
    <svg class="wi-svg" width="580" height="240" viewBox="0 0 580 240" aria-hidden="true">
      <defs>
        <radialGradient id="wi-glass" cx="50%" cy="42%" r="55%">
          <stop offset="0%" stop-color="#ffffff" stop-opacity="0.65" />
          <stop offset="55%" stop-color="#FCE7E7" stop-opacity="0.32" />
          <stop offset="100%" stop-color="#B91C1C" stop-opacity="0.12" />
        </radialGradient>
      </defs>
      <circle cx={CX} cy={CY} r={R} fill="url(#wi-glass)" />
    </svg>
  );
}

function LensFrame() {
  const from = { x: CX + 0.74 * R, y: CY + 0.74 * R };
  const to = { x: CX + 1.85 * R, y: CY + 1.85 * R };
  return (
    <svg class="wi-svg wi-frame" width="580" height="240" viewBox="0 0 580 240" aria-hidden="true">
      <defs>
        <linearGradient id="wi-ring" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" stop-color="#7F1D1D" />
          <stop offset="50%" stop-color="#B91C1C" />
          <stop offset="100%" stop-color="#5C1010" />
        </linearGradient>
        <linearGradient id="wi-ring-handle" gradientUnits="userSpaceOnUse" x1={from.x} y1={from.y} x2={to.x} y2={to.y}>
          <stop offset="0%" stop-color="#7F1D1D" />
          <stop offset="50%" stop-color="#B91C1C" />
          <stop offset="100%" stop-color="#5C1010" />
        </linearGradient>
        <radialGradient id="wi-highlight" cx="35%" cy="28%" r="35%">
          <stop offset="0%" stop-color="#ffffff" stop-opacity="0.85" />
          <stop offset="100%" stop-color="#ffffff" stop-opacity="0" />
        </radialGradient>
      </defs>
      <line x1={from.x} y1={from.y} x2={to.x} y2={to.y} stroke="url(#wi-ring-handle)" stroke-width="16" stroke-linecap="round" />
      <line
        x1={from.x - 1.5}
        y1={from.y - 1.5}
        x2={to.x - 1.5}
        y2={to.y - 1.5}
        stroke="#ffffff"
        stroke-opacity="0.18"
        stroke-width="3"
        stroke-linecap="round"
      />
      <circle cx={CX} cy={CY} r={R} fill="none" stroke="url(#wi-ring)" stroke-width="10" />
      <circle cx={CX} cy={CY} r={73} fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="1" />
      <ellipse cx="208" cy="84" rx="28" ry="14" transform="rotate(-30 208 84)" fill="url(#wi-highlight)" />
    </svg>
  );
}

export function WelcomeIllustration() {
  const digits = useMemo(() => makeDigits(), []);
  const particles = useMemo(() => makeParticles(), []);

  return (
    <div class="welcome-illustration" aria-hidden="true">
      <div class="wi-glow" />
      <div class="wi-digits">
        {digits.map((d, i) => (
          <span
            key={i}
            class="wi-digit"
            style={{
              top: `${d.top}px`,
              fontSize: `${d.fontSize}px`,
              color: `rgba(185, 28, 28, ${d.opacity})`,
              animationDelay: `${d.delay}s`,
              animationDuration: `${d.duration}s`,
            }}
          >
            {d.char}
          </span>
        ))}
      </div>
      <LensGlass />
      <div class="wi-lens-strip">
        {lensSnippets.map((text, i) => (
          <span key={i} class={`wi-snippet${i === 0 ? ' wi-snippet-first' : ''}`} style={{ animationDelay: `${i * SNIPPET_SLOT_S}s` }}>
            {text}
          </span>
        ))}
      </div>
      <LensFrame />
      <div class="wi-exit-strip">
        {lensSnippets.map((text, i) => (
          <span key={i} class="wi-exit" style={{ animationDelay: `${i * SNIPPET_SLOT_S + 0.8}s` }}>
            {text}
          </span>
        ))}
      </div>
      <div class="wi-particles">
        {particles.map((p, i) => (
          <span
            key={i}
            class="wi-particle"
            style={{
              left: `${p.startX}px`,
              top: `${p.startY}px`,
              width: `${p.size}px`,
              height: `${p.size}px`,
              animationDelay: `${p.delay}s`,
              animationDuration: `${p.duration}s`,
              '--dx': `${p.endX}px`,
              '--dy': `${p.endY}px`,
            }}
          />
        ))}
      </div>
      <span class="wi-caption wi-caption-read">⤳ Read</span>
      <span class="wi-caption wi-caption-reveal">Reveal</span>
      <span class="wi-caption wi-caption-erase">Erase ⤳</span>
    </div>
  );
}
