// Heading of a results section: an optional emoji set off by a no-break space,
// the title, and an optional note on the right.

import type { ComponentChildren } from 'preact';
import './resultSections.css';

interface SectionTitleProps {
  emoji?: string;
  children: ComponentChildren;
  /** Shown on the right, in brand. */
  note?: ComponentChildren;
  id?: string;
}

export function SectionTitle({ emoji, children, note, id }: SectionTitleProps) {
  return (
    <div class="section-title-row">
      <h2 class="section-title" id={id}>
        {emoji && <span class="section-title-emoji">{`${emoji} \u00a0 `}</span>}
        {children}
      </h2>
      {note && <p class="section-title-note">{note}</p>}
    </div>
  );
}
