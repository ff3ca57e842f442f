// First screen: what the scan reads, why it is safe, and the button that
// starts it.

import { aiWebsiteCaches, promiseCards } from '../data/welcome';
import { deviceNoun, deviceOwnerNoun, modelPhrase, platformKind } from '../lib/platform';
import { WelcomeIllustration } from './WelcomeIllustration';
import './WelcomeScreen.css';

interface WelcomeScreenProps {
  onBegin: () => void;
}

/**
 * The large faint opening quote behind a card, drawn rather than typeset: the
 * glyph differs from font to font and some draw it as two slashes.
 */
function QuoteMark() {
  return (
    <svg class="promise-quote-mark" viewBox="0 0 64 48" aria-hidden="true" focusable="false">
      <circle cx="14" cy="34" r="11" />
      <path d="M4.5 33C4.5 19 11 9 24 4" fill="none" stroke="currentColor" stroke-width="5" stroke-linecap="round" />
      <circle cx="46" cy="34" r="11" />
      <path d="M36.5 33C36.5 19 43 9 56 4" fill="none" stroke="currentColor" stroke-width="5" stroke-linecap="round" />
    </svg>
  );
}

function rise(delayMs: number) {
  return { class: 'anim-hero-rise', style: { '--delay': `${delayMs}ms` } };
}

export function WelcomeScreen({ onBegin }: WelcomeScreenProps) {
  const r0 = rise(0);
  const r120 = rise(120);
  const r200 = rise(200);
  const r320 = rise(320);
  const r440 = rise(440);
  const r560 = rise(560);
  const r700 = rise(700);

  return (
    <main class="welcome">
      <div class="welcome-disc" aria-hidden="true" />

      <div class={`welcome-illustration-slot ${r0.class}`} style={r0.style}>
        <WelcomeIllustration />
      </div>

      <p class={`eyebrow welcome-eyebrow ${r120.class}`} style={r120.style}>
        Kestrelon · Privacy for everyone · 100% on-device
      </p>

      <h1 class={`headline welcome-headline ${r200.class}`} style={r200.style}>
        See everything {deviceNoun}
        <br />
        <span class="welcome-headline-mute">knows about you.</span>
      </h1>

      <p class={`welcome-lede ${r320.class}`} style={r320.style}>
        Browser history. Cookies. Saved logins. <strong class="strong-fg">Plus your AI conversations</strong> — every prompt
        you typed into Claude, ChatGPT, Cursor, Copilot, Perplexity. Every search. Every AI chat your browsers kept. The scan
        is <strong>read-only</strong>. Nothing is deleted until you say so.
      </p>

      <div class={r440.class} style={r440.style}>
        <button type="button" class="btn-primary welcome-begin anim-brand-pulse" onClick={onBegin}>
          BEGIN PRIVACY SCAN
          <span class="sheen" aria-hidden="true" />
        </button>
      </div>

      <ul class={`welcome-ticks ${r560.class}`} style={r560.style}>
        <li>✓ 100% offline · no data leaves {deviceNoun}</li>
        <li>✓ Read-only scan</li>
        <li>
          ✓ <strong>On-device</strong> classifier
        </li>
        <li>✓ Browsers + AI desktop tools</li>
      </ul>

      <section class={`welcome-why ${r700.class}`} style={r700.style} aria-labelledby="why-heading">
        <h2 id="why-heading" class="section-heading welcome-why-heading">
          Why it works
        </h2>
        <p class="headline welcome-why-headline">
          <span>Reads everything. Sends nothing.</span>
          <br />
          <span class="welcome-headline-mute">Every check runs on {deviceNoun}.</span>
        </p>
        <p class="welcome-why-text">
          Clearwarden opens your browsers’ own history, cookie, login and form-data stores and the data folders of your AI
          apps, each from a private copy; the scan never changes them. <strong class="strong-fg">Zero data ever leaves your computer</strong>{' '}
          — Clearwarden works entirely offline. No cloud. No telemetry. No accounts. It changes files only when you ask it to: emptying AI cache folders, or erasing the browser data you choose after backing it up.
        </p>

        <p class="welcome-caption">✦ &nbsp; In plain words &nbsp; ✦</p>
        <div class="welcome-cards">
          {promiseCards.map((card) => (
            <figure class="promise-card" key={card.source}>
              <QuoteMark />
              <div class="promise-mark">
                <span class="promise-mark-dark">{card.markDark}</span>
                <span class="promise-mark-brand">{card.markBrand}</span>
              </div>
              <blockquote class="promise-text">“{card.quote}”</blockquote>
              <figcaption class="promise-source">{card.source.replace('{device}', deviceNoun)}</figcaption>
            </figure>
          ))}
        </div>

        <div class="inspects">
          <h3 class="inspects-heading">🔍 &nbsp; What this scan actually inspects on {deviceOwnerNoun}</h3>
          <div class="inspects-grid">
            <div class="inspects-block">
              <h4>🌐 Web browsers</h4>
              <p>{platformKind === 'mac' ? 'Chrome-family browsers · Safari · Firefox' : 'Chrome-family browsers · Firefox'}</p>
              <p class="inspects-sub">History · cookies · saved logins · form data · trackers</p>
            </div>
            <div class="inspects-block">
              <h4>🤖 AI desktop apps</h4>
              {platformKind === 'mac' ? (
                <>
                  <p>Claude.app · ChatGPT.app · Cursor · Perplexity · VS Code Copilot</p>
                  <p class="inspects-sub">Conversation caches · WebKit storage · OS temp folders</p>
                </>
              ) : (
                <>
                  <p>Claude Code · Claude · Cursor · VS Code / VSCodium Copilot</p>
                  <p class="inspects-sub">Conversation logs · app caches the apps rebuild</p>
                </>
              )}
            </div>
            <div class="inspects-block">
              <h4>🧠 AI prompt classifier</h4>
              <p>
                Every prompt found is scored by built-in rules, and re-checked by <strong>{modelPhrase}</strong> where it is
                available. The 8 things you’d least want read aloud.
              </p>
            </div>
            <div class="inspects-block">
              <h4>💬 AI website caches</h4>
              <p>{aiWebsiteCaches.join(' · ')}</p>
              <p class="inspects-sub">IndexedDB · LocalStorage · HTTP cache</p>
            </div>
          </div>
        </div>
      </section>
    </main>
  );
}
