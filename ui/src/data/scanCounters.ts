// The four live counters of the scan screen and the event counters they show.

export interface ScanCounter {
  label: string;
  count: string;
}

export const scanCounters: readonly ScanCounter[] = [
  { label: 'URLs', count: 'urls' },
  { label: 'Files', count: 'files' },
  { label: 'Cookies', count: 'cookies' },
  { label: 'AI prompts flagged', count: 'ai_prompts' },
];
