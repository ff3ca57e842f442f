// A small down-pointing chevron; turned up by the caller's CSS when open.

export function Chevron({ class: className }: { class?: string }) {
  return (
    <svg class={className} width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" focusable="false">
      <path d="M2.5 4.5 6 8l3.5-3.5" fill="none" stroke="currentColor" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round" />
    </svg>
  );
}
