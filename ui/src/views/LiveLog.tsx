// The dark live-log card of the scan screen: the last six resources read,
// newest first and highlighted.

import type { FeedEntry } from '../lib/scanProgress';

interface LiveLogProps {
  feed: FeedEntry[];
}

export function LiveLog({ feed }: LiveLogProps) {
  return (
    <div class="live-log" role="log" aria-live="polite" aria-label="Live scan log">
      <div class="live-log-header">
        <span class="live-log-title">clearwarden ▸ live scan log</span>
        <span class="live-log-dots" aria-hidden="true">
          <span class="dot-red" />
          <span class="dot-yellow" />
          <span class="dot-green" />
        </span>
      </div>
      <div class="live-log-body">
        {feed.length === 0 ? (
          <div class="live-log-line live-log-empty">› awaiting first read…</div>
        ) : (
          feed.map((entry, i) => (
            <div key={entry.key} class={`live-log-line anim-feed-rise${i === 0 ? ' live-log-newest' : ''}`}>
              <span class="live-log-chevron">›</span> <span class="live-log-label">[{entry.label}]</span> {entry.path}
              {i === 0 && <span class="live-log-caret anim-caret-blink">▍</span>}
            </div>
          ))
        )}
      </div>
    </div>
  );
}
