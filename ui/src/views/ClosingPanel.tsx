// The call to erase at the end of the results page: the total of traces, what
// they are, the wipe button, and plain facts about how the scan worked.

import { closingFacts, closingPromises, closingUrge } from '../data/closingPanel';
import { formatCount } from '../lib/format';
import { deviceNoun } from '../lib/platform';
import { browsersCheckedFact, type ClosingLine } from '../lib/resultsText';
import './ClosingPanel.css';

interface ClosingPanelProps {
  traces: number;
  lines: readonly ClosingLine[];
  /** Every browser the scan looked for, by name, and how many of them are installed. */
  checked: readonly string[];
  installed: number;
  onErase: () => void;
}

export function ClosingPanel({ traces, lines, checked, installed, onErase }: ClosingPanelProps) {
  const facts = [browsersCheckedFact(checked, installed), ...closingFacts];
  return (
    <section class="closing" aria-labelledby="closing-title" data-section="closing">
      <div class="closing-inner">
        <p class="closing-eyebrow">🚨 Stop the bleeding</p>
        <h2 class="headline closing-headline" id="closing-title">
          Wipe it all. Keep what matters.
          <br />
          <span class="closing-traces" data-testid="trace-count">
            {formatCount(traces)} traces. One click.
          </span>
        </h2>

        <ul class="closing-lines">
          {lines.map((line) => (
            <li class="closing-line" key={line.text}>
              <span class="closing-figure mono">{line.figure}</span>
              <span class="closing-text">{line.text}</span>
            </li>
          ))}
        </ul>

        <div class="closing-cta">
          <button type="button" class="closing-button" onClick={onErase}>
            CUSTOMIZE &amp; WIPE <span class="closing-button-arrow">→</span>
          </button>
          <p class="closing-cta-note">
            Pick what stays, pick what goes. <strong>You decide every checkbox</strong> before anything is touched.
          </p>
        </div>

        <div class="closing-facts">
          {facts.map((fact) => (
            <div class="closing-fact" key={fact.title}>
              <p class="closing-fact-figure display-num">{fact.figure}</p>
              <p class="closing-fact-title">{fact.title}</p>
              <p class="closing-fact-text">{fact.text.replace('{device}', deviceNoun)}</p>
            </div>
          ))}
        </div>

        <p class="closing-promises">{closingPromises}</p>
        <p class="closing-urge">{closingUrge}</p>
      </div>
    </section>
  );
}
