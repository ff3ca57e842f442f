// The prompts typed into AI tools that the prompt scan ranked most revealing,
// blurred until revealed; device-cache summaries are shown in clear.

import { useState } from 'preact/hooks';
import { promptScanWebHosts } from '../data/promptSources';
import { formatCount } from '../lib/format';
import { modelUse, promptWording } from '../lib/modelWording';
import { deviceNoun } from '../lib/platform';
import { PROMPT_CATEGORY_CHIPS, PROMPT_SOURCE_CHIPS, promptHeadline, toggleRevealed } from '../lib/reveal';
import { promptAppSources } from '../lib/resultsText';
import type { AiHistoryScan, AiPromptScan, FmClassifierStatus } from '../types';
import { CountChip } from './CountChip';
import { AiPromptRow } from './AiPromptRow';
import { StoreWarnings } from './StoreWarnings';
import './classifierSections.css';

interface AiPromptsSectionProps {
  scan: AiPromptScan | null;
  /** The browsers the scan looked in, named as the back end's records name them. */
  browsers: readonly string[];
  /** The on-device model's status, when it was asked for. */
  classifier?: FmClassifierStatus | null;
  /** The AI tool inventory, which says which desktop apps are here. */
  aiHistory?: AiHistoryScan | null;
}

/** "Chrome, Brave, Safari" as one phrase; "your browsers" when the records name none. */
function browserList(names: readonly string[]): string {
  return names.length > 0 ? names.join(', ') : 'your browsers';
}

export function AiPromptsSection({ scan, browsers, classifier, aiHistory = null }: AiPromptsSectionProps) {
  const [revealed, setRevealed] = useState<ReadonlySet<number>>(() => new Set());
  if (!scan) return null;
  const flagged = scan.flagged ?? [];
  const warnings = scan.warnings ?? [];
  if (flagged.length === 0 && warnings.length === 0) return null;
  const said = promptWording(modelUse(scan.used_foundation_models, classifier));
  const sources = (scan.source_counts ?? []).slice(0, PROMPT_SOURCE_CHIPS);
  const categories = (scan.category_counts ?? []).slice(0, PROMPT_CATEGORY_CHIPS);
  // The heading counts what was typed: titles and cache summaries are listed, not counted as prompts.
  const headline = promptHeadline(flagged);

  return (
    <section class="classifier-card anim-stagger-rise" style={{ '--delay': '850ms' }} {...(flagged.length > 0 ? { 'aria-labelledby': 'prompts-title' } : { 'aria-label': 'AI prompts' })} data-section="ai-prompts">
      <header class="classifier-head">
        <p class="classifier-kicker">
          🧠 AI Prompt Classifier
          <span class="classifier-dot anim-blink-dot" aria-hidden="true" />
          <span class="classifier-badge is-solid">NEW</span>
          <span class={`classifier-badge is-${said.badgeStyle}`}>{said.badge}</span>
        </p>
        {flagged.length > 0 && (
          <>
            <h2 class="headline classifier-title" id="prompts-title">
              We found <span class="classifier-title-n">{headline.count}</span>{' '}
              {headline.typed ? 'AI prompts' : 'traces of AI conversations'} on {deviceNoun} you’d least want read aloud.
            </h2>
            <p class="classifier-lede">
              {promptAppSources(aiHistory)} IndexedDB / Local Storage / HTTP cache / history across{' '}
              <strong>{browserList(browsers)}</strong> for {promptScanWebHosts.join(' · ')} ({formatCount(scan.total_files_scanned)} files
              inspected).<strong>{said.strong}</strong>
              {said.after}
            </p>
          </>
        )}
        <StoreWarnings warnings={warnings} subject="AI prompts" class="classifier-warnings" />
        {sources.length > 0 && (
          <div class="classifier-sources">
            <span class="classifier-foot-label">Sources:</span>
            <ul class="count-chips">
              {sources.map(([label, count]) => (
                <CountChip key={label} label={label} count={count} />
              ))}
            </ul>
          </div>
        )}
      </header>

      <ul class="classifier-rows">
        {flagged.map((p, i) => (
          <AiPromptRow key={i} prompt={p} position={i + 1} revealed={revealed.has(i)} onToggle={() => setRevealed(toggleRevealed(revealed, i))} />
        ))}
      </ul>

      {categories.length > 0 && (
        <footer class="classifier-foot">
          <span class="classifier-foot-label">Categories detected:</span>
          <ul class="count-chips">
            {categories.map(([label, count]) => (
              <CountChip key={label} label={label} count={count} />
            ))}
          </ul>
        </footer>
      )}
    </section>
  );
}
