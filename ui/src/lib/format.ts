// Display functions shared by every screen: counts, sizes, ages and shortened
// texts. Pure; "now" can be passed in so that results are reproducible.

const DAY = 86_400;
const HOUR = 3_600;

const countFormat = new Intl.NumberFormat();

/** A count with the locale's digit grouping. */
export function formatCount(n: number): string {
  return countFormat.format(n);
}

/** A byte size in B, KB, MB (no decimals) or GB (one decimal). */
export function formatBytes(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1024 ** 2) return `${(n / 1024).toFixed(0)} KB`;
  if (n < 1024 ** 3) return `${(n / 1024 ** 2).toFixed(0)} MB`;
  return `${(n / 1024 ** 3).toFixed(1)} GB`;
}

function nowSeconds(): number {
  return Date.now() / 1000;
}

function ageWithYearUnit(t: number | null | undefined, yearUnit: string, now: number): string {
  if (!t) return '—';
  const days = Math.floor((now - t) / DAY);
  if (days < 1) return 'today';
  if (days < 2) return 'yesterday';
  if (days < 30) return `${days}d ago`;
  if (days < 365) return `${Math.floor(days / 30)}mo ago`;
  return `${(days / 365).toFixed(1)}${yearUnit} ago`;
}

/** How long ago a Unix time was: "today", "yesterday", "12d ago", "3mo ago", "1.4y ago". */
export function formatAge(t: number | null | undefined, now: number = nowSeconds()): string {
  return ageWithYearUnit(t, 'y', now);
}

/** As formatAge, with "yr ago" for years. */
export function formatVisitAge(t: number | null | undefined, now: number = nowSeconds()): string {
  return ageWithYearUnit(t, 'yr', now);
}

/** As formatAge, but inside the first day "just now" or "5h ago". */
export function formatRecentAge(t: number | null | undefined, now: number = nowSeconds()): string {
  if (!t) return '—';
  const seconds = now - t;
  if (seconds < DAY) {
    if (seconds < HOUR) return 'just now';
    return `${Math.floor(seconds / HOUR)}h ago`;
  }
  return formatAge(t, now);
}

/** s itself when it has at most n characters, else its first n−1 and "…". */
export function truncateText(s: string, n: number): string {
  const chars = Array.from(s);
  if (chars.length <= n) return s;
  return chars.slice(0, Math.max(0, n - 1)).join('') + '…';
}

/** A project path cut to its last two parts: "/Users/me/code/app" → ".../code/app". */
export function shortenProjectPath(p: string | null | undefined): string {
  if (!p) return '—';
  const parts = p.split('/').filter((part) => part.length > 0);
  if (parts.length <= 2) return p;
  return `.../${parts.slice(-2).join('/')}`;
}

/** Cubic ease-out count at progress p (0…1) towards `to`. */
export function countUpValue(to: number, p: number): number {
  const clamped = Math.min(1, Math.max(0, p));
  return Math.round(to * (1 - (1 - clamped) ** 3));
}
