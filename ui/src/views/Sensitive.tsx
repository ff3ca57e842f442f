// Sensitive text on the page: one component draws every text the judge or a
// flag marks sensitive, blurred until revealed. One switch (the provider's
// value) reveals them all; a row's own Reveal button reveals that row. While
// hidden the text is blurred, cannot be selected, has no tooltip and is not
// read out (assistive technology hears "hidden", from the style sheet, so
// the page's text holds no stand-in); hovering changes nothing.
// Lists added later wrap their sensitive texts in <Sensitive> too.

import { createContext, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';
import { SensitiveTexts } from '../lib/sensitive';
import { ToggleSwitch } from './ToggleSwitch';
import './Sensitive.css';

export interface SensitiveState {
  /** The page-wide switch: every sensitive text shown. */
  revealAll: boolean;
  setRevealAll: (on: boolean) => void;
  /** Texts of flagged entries, sensitive wherever else they appear. */
  texts: SensitiveTexts;
}

const SensitiveContext = createContext<SensitiveState>({ revealAll: false, setRevealAll: () => {}, texts: new SensitiveTexts() });

export const SensitiveProvider = SensitiveContext.Provider;

/** Whether a text counts as sensitive: its record says so, or it is a flagged text. */
export function useIsSensitive(): (text: string, marked?: boolean) => boolean {
  const { texts } = useContext(SensitiveContext);
  return (text, marked = false) => marked || texts.has(text);
}

interface SensitiveProps {
  /** Whether this text is sensitive; a text that is not is drawn as it is. */
  when: boolean;
  /** Shown by a row's own Reveal button. */
  revealed?: boolean;
  class?: string;
  /** Drawn as a block (a paragraph) rather than inside a line. */
  block?: boolean;
  /** Called when the hidden text is clicked (a row that can be revealed on its own). */
  onReveal?: () => void;
  children: ComponentChildren;
}

export function Sensitive({ when, revealed = false, class: cls, block = false, onReveal, children }: SensitiveProps) {
  const { revealAll } = useContext(SensitiveContext);
  const Tag = block ? 'p' : 'span';
  if (!when) return <Tag class={cls}>{children}</Tag>;
  const hidden = !revealAll && !revealed;
  return (
    <Tag
      class={`sensitive${hidden ? ' is-hidden' : ''}${hidden && onReveal ? ' is-clickable' : ''}${cls ? ` ${cls}` : ''}`}
      data-sensitive={hidden ? 'hidden' : 'shown'}
      onClick={hidden ? onReveal : undefined}
    >
      <span class="sensitive-text" aria-hidden={hidden ? 'true' : undefined}>
        {children}
      </span>
    </Tag>
  );
}

/** The page-wide switch that shows or hides every sensitive text. */
export function RevealAllSwitch() {
  const { revealAll, setRevealAll } = useContext(SensitiveContext);
  return (
    <div class="reveal-all" data-testid="reveal-all">
      <span class="reveal-all-label" id="reveal-all-label" aria-hidden="true">
        Show sensitive text
      </span>
      <ToggleSwitch on={revealAll} onChange={setRevealAll} ariaLabel="Show sensitive text" />
    </div>
  );
}
