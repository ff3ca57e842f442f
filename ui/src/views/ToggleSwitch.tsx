// An on/off switch: a pill with a sliding knob, announced as a switch with
// its checked state and name. A click flips the value.

import './ToggleSwitch.css';

interface ToggleSwitchProps {
  on: boolean;
  onChange: (on: boolean) => void;
  ariaLabel: string;
}

export function ToggleSwitch({ on, onChange, ariaLabel }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={ariaLabel}
      class={`toggle-switch${on ? ' is-on' : ''}`}
      onClick={(e) => {
        e.stopPropagation();
        onChange(!on);
      }}
    >
      <span class="toggle-switch-knob" aria-hidden="true" />
    </button>
  );
}
