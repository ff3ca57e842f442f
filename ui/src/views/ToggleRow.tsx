// A labelled setting: label over a detail line, with its switch on the right.
// A click anywhere on the row flips it; the switch alone takes keyboard focus.

import type { ComponentChildren } from 'preact';
import { ToggleSwitch } from './ToggleSwitch';
import './ToggleRow.css';

interface ToggleRowProps {
  label: string;
  detail: ComponentChildren;
  on: boolean;
  onChange: (on: boolean) => void;
  /** "warn" draws the detail in the warning tone. */
  tone?: 'default' | 'warn';
}

export function ToggleRow({ label, detail, on, onChange, tone = 'default' }: ToggleRowProps) {
  return (
    <div class={`toggle-row${on ? ' is-on' : ''}`} onClick={() => onChange(!on)}>
      <div class="toggle-row-text">
        <p class="toggle-row-label">{label}</p>
        <p class={`toggle-row-detail${tone === 'warn' ? ' is-warn' : ''}`}>{detail}</p>
      </div>
      <ToggleSwitch on={on} onChange={onChange} ariaLabel={label} />
    </div>
  );
}
