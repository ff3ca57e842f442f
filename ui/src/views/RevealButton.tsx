// The pill that reveals or hides one blurred row.

import './classifierSections.css';

interface RevealButtonProps {
  revealed: boolean;
  onToggle: () => void;
  /** What the row is, for assistive technology: "address", "prompt". */
  subject: string;
}

export function RevealButton({ revealed, onToggle, subject }: RevealButtonProps) {
  return (
    <button type="button" class={`reveal-button${revealed ? ' is-revealed' : ''}`} aria-pressed={revealed} aria-label={`${revealed ? 'Hide' : 'Reveal'} ${subject}`} onClick={onToggle}>
      {revealed ? 'Hide' : 'Reveal'}
    </button>
  );
}
