// The white padlock of the brand tile, drawn on a 64-unit grid.

interface PadlockProps {
  size: number;
}

export function Padlock({ size }: PadlockProps) {
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true" focusable="false">
      <path d="M22 28 v-6 a10 10 0 0 1 20 0 v6" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" />
      <rect x="14" y="28" width="36" height="26" rx="6" fill="#fff" />
      <circle cx="32" cy="40" r="3.2" fill="#7f1d1d" />
      <rect x="30.6" y="41" width="2.8" height="6" rx="1.2" fill="#7f1d1d" />
    </svg>
  );
}
