// One prompt of the prompt section: where it was found, and the text itself,
// blurred until revealed unless it is a device-cache summary.

import { formatAge, shortenProjectPath } from '../lib/format';
import { isDeviceCacheItem, promptDisplayText, shownKind } from '../lib/reveal';
import type { AiPrompt } from '../types';
import { RevealButton } from './RevealButton';
import { Sensitive } from './Sensitive';
import './classifierSections.css';

interface AiPromptRowProps {
  prompt: AiPrompt;
  /** The row's place in the list, from 1, for its button's name. */
  position: number;
  revealed: boolean;
  onToggle: () => void;
}

export function AiPromptRow({ prompt: p, position, revealed, onToggle }: AiPromptRowProps) {
  const clear = isDeviceCacheItem(p);
  const kind = shownKind(p);
  const others = p.also_found_in ?? [];
  return (
    <li
      class={`classifier-row${revealed ? ' is-revealed' : ''}`}
      data-revealed={clear || revealed ? 'true' : 'false'}
      data-device-cache={clear ? 'true' : undefined}
    >
      <span class="classifier-tile" aria-hidden="true">
        {p.category_emoji}
      </span>
      <div class="classifier-body">
        <p class="classifier-meta">
          <span class="classifier-category">{p.category}</span>
          <span class="classifier-sep">·</span>
          {p.source_emoji} {p.source_label}
          {kind && (
            <>
              <span class="classifier-sep">·</span>
              <span class="prompt-kind">{kind}</span>
            </>
          )}
          {others.length > 0 && (
            <>
              <span class="classifier-sep">·</span>
              <span class="prompt-also" title={others.map((o) => o.source_label).join(', ')}>
                also in {others.length === 1 ? others[0].source_label : `${others.length} other places`}
              </span>
            </>
          )}
          {p.project && (
            <>
              <span class="classifier-sep">·</span>
              <span class="prompt-project mono" title={p.project}>
                {shortenProjectPath(p.project)}
              </span>
            </>
          )}
          {p.timestamp_unix ? (
            <>
              <span class="classifier-sep">·</span>
              {formatAge(p.timestamp_unix)}
            </>
          ) : null}
        </p>
        {clear ? (
          <p class="prompt-box is-device-cache">{promptDisplayText(p.prompt)}</p>
        ) : (
          <Sensitive block when revealed={revealed} class="prompt-box mono" onReveal={onToggle}>
            “{promptDisplayText(p.prompt)}”
          </Sensitive>
        )}
      </div>
      {!clear && <RevealButton revealed={revealed} subject={`prompt ${position}: ${p.category}, ${p.source_label}`} onToggle={onToggle} />}
    </li>
  );
}
