// The application icon: a brand-red tile holding the padlock.

import { Padlock } from './Padlock';

interface AppIconProps {
  size?: number;
}

export function AppIcon({ size = 22 }: AppIconProps) {
  return (
    <span class="app-icon" style={{ width: `${size}px`, height: `${size}px` }} aria-hidden="true">
      <Padlock size={Math.round(size * 0.72)} />
    </span>
  );
}
