// Stores a run found but could not read. The figures beside them hold only
// what was read, so each failed store is named with the reason SQLite gave.

interface StoreWarningsProps {
  warnings: readonly string[] | undefined;
  /** Whose stores these are, for the list's accessible name. */
  subject: string;
  class: string;
}

export function StoreWarnings({ warnings, subject, class: className }: StoreWarningsProps) {
  if (!warnings || warnings.length === 0) return null;
  return (
    <ul class={className} role="note" aria-label={`${subject}: stores not fully read`}>
      {warnings.map((w, i) => (
        <li key={i}>{w}</li>
      ))}
    </ul>
  );
}
