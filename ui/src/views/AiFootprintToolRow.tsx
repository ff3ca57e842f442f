// One AI tool in the footprint's per-tool lane: icon, name and storage badge,
// size, conversations and last activity, where its data lies, its first note, and what the user
// can do about its conversations.

import type { ComponentChildren } from 'preact';
import { storageBadges } from '../data/aiFootprint';
import { storageOf } from '../lib/aiFootprint';
import { formatAge, formatBytes, formatCount } from '../lib/format';
import type { AiTool } from '../types';

interface AiFootprintToolRowProps {
  tool: AiTool;
  onOpen: (url: string) => void;
  /** Shown under the row, e.g. why its page could not be opened. */
  children?: ComponentChildren;
}

export function AiFootprintToolRow({ tool, onOpen, children }: AiFootprintToolRowProps) {
  const { storage, cloud } = storageOf(tool);
  const badge = storageBadges[storage];
  const note = tool.notes?.find((n) => n !== '') ?? tool.notes?.[0];
  const conversations = tool.conversation_count ?? 0;

  return (
    <li class="aif-tool" data-tool={tool.key}>
      <span class="aif-tool-icon" aria-hidden="true">
        {tool.icon}
      </span>
      <div class="aif-tool-main">
        <p class="aif-tool-name">
          <span>{tool.label}</span>
          <span class={`aif-badge aif-badge-${badge.style}`}>{badge.text}</span>
        </p>
        <p class="aif-tool-meta">
          <strong>{formatBytes(tool.disk_bytes ?? 0)}</strong> on disk
          {conversations > 0 && (
            <>
              {' · '}
              <strong>{formatCount(conversations)}</strong> conversations
            </>
          )}
          {' · '}last active {formatAge(tool.last_active_unix)}
        </p>
        {tool.data_path && (
          <p class="aif-tool-path" title={tool.data_path}>
            {tool.data_path}
          </p>
        )}
        {note && (
          <p class="aif-tool-note" title={note}>
            {note}
          </p>
        )}
      </div>
      <div class="aif-tool-action">
        {storage === 'local' ? (
          <span class="aif-tag aif-tag-info">
            <span class="aif-info-glyph">ⓘ</span> Erase via main wipe
          </span>
        ) : cloud ? (
          <button type="button" class="aif-manage" title={cloud.url} onClick={() => onOpen(cloud.url)}>
            Manage on {cloud.host} →
          </button>
        ) : (
          <span class="aif-tag">Clear it in your browser</span>
        )}
      </div>
      {children && <div class="aif-tool-extra">{children}</div>}
    </li>
  );
}
