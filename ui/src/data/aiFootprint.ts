// Constant tables of the AI footprint section and the cache-clear dialog:
// the storage badges, the AI services' own deletion pages, and the fixed
// texts of the cache panel. Where each tool keeps its conversations comes
// with the tool's row from the back end (AiTool.keeps and AiTool.cloud).

export type ToolStorage = 'local' | 'cloud-cache' | 'cloud-only' | 'encrypted';

/** A page on an AI service's own web site where the user manages or deletes their data. */
export interface CloudPage {
  /** The host as shown in button labels. */
  host: string;
  /** The full https address that is opened. */
  url: string;
}

export interface ToolStorageEntry {
  storage: ToolStorage;
  /** The page that manages this tool's conversations, when there is one. */
  cloud: CloudPage | null;
}

const CLAUDE_RECENTS: CloudPage = { host: 'claude.ai', url: 'https://claude.ai/recents' };
const CHATGPT_DATA_CONTROLS: CloudPage = { host: 'chatgpt.com', url: 'https://chatgpt.com/#settings/DataControls' };
const COPILOT_SETTINGS: CloudPage = { host: 'github.com', url: 'https://github.com/settings/copilot' };
const GEMINI_APP: CloudPage = { host: 'gemini.google.com', url: 'https://gemini.google.com/app' };
const PERPLEXITY_LIBRARY: CloudPage = { host: 'perplexity.ai', url: 'https://www.perplexity.ai/library' };

/** What a row without storage facts (an older back end's) counts as. */
export const UNKNOWN_TOOL_STORAGE: ToolStorageEntry = { storage: 'local', cloud: null };

export interface StorageBadge {
  text: string;
  /** "brand": brand background, white text; "soft": soft background, mute text, line border. */
  style: 'brand' | 'soft';
}

export const storageBadges: Readonly<Record<ToolStorage, StorageBadge>> = {
  local: { text: 'LOCAL ONLY', style: 'brand' },
  'cloud-cache': { text: 'CACHE OF CLOUD', style: 'soft' },
  'cloud-only': { text: 'CLOUD ONLY', style: 'soft' },
  encrypted: { text: '🔒 ENCRYPTED', style: 'soft' },
};

export interface DeletionLink {
  service: string;
  page: CloudPage;
}

/** The AI services' own deletion pages, in the order the Honesty band lists them. */
export const cloudDeletionLinks: readonly DeletionLink[] = [
  { service: 'Claude', page: CLAUDE_RECENTS },
  { service: 'ChatGPT', page: CHATGPT_DATA_CONTROLS },
  { service: 'Gemini', page: GEMINI_APP },
  { service: 'Perplexity', page: PERPLEXITY_LIBRARY },
  { service: 'GitHub Copilot', page: COPILOT_SETTINGS },
];

/** The web hosts named in the Honesty band's paragraph. */
export const CHATGPT_HOST = CHATGPT_DATA_CONTROLS.host;
export const CLAUDE_HOST = CLAUDE_RECENTS.host;

/** The kinds of cache the one-click clear covers, as listed beside the clear button. */
export const laneOneCacheKinds: readonly { name: string; note: string | null }[] = [
  { name: 'Apple WebKit caches', note: '(Claude.app, ChatGPT.app, etc.)' },
  { name: 'macOS NSCaches dirs', note: '(/private/var/folders auto-purge)' },
  { name: 'Image / preview thumbnails', note: '(Kingfisher, Sparkle)' },
  { name: 'Sentry crash & log buffers', note: null },
];

/** The lane's kinds on a layout other than the Mac's: the cache kinds the back end reports it clears. */
export function reportedCacheKinds(kinds: readonly string[]): { name: string; note: string | null }[] {
  return kinds.map((name) => ({ name, note: null }));
}

/** What stays untouched by a cache clear, as pills under the section's headline. */
export const keptPills: readonly string[] = [
  '✓ Memory features intact',
  '✓ Custom instructions safe',
  '✓ Project context kept',
  '✓ You stay logged in',
];

/** The rows of "What gets cleared" in the cache-clear dialog. */
export const clearedKinds: readonly { name: string; note: string }[] = [
  { name: 'Apple WebKit caches', note: 'Claude.app · ChatGPT.app · etc.' },
  { name: 'macOS NSCaches dirs', note: '/private/var/folders · auto-purges' },
  { name: 'Image / preview thumbnails', note: 'Kingfisher · Sparkle update cache' },
  { name: 'Sentry crash & log buffers', note: 'Diagnostic data · log archives' },
];

/** The lines of "What stays — guaranteed" in the cache-clear dialog. */
export const clearGuarantees: readonly string[] = [
  'Every conversation in every AI tool',
  'Custom instructions, memories, system prompts',
  'Project context (Claude Code, Cursor)',
  'Login sessions — you stay signed in',
  'Browser bookmarks, history, autofill',
  'Anything in Application Support, Containers, or Keychain',
];

/** The dialog's texts on a layout other than the Mac's, where the back end lists the folders. */
export const clearLede = {
  other: 'Only the cache folders listed below are emptied; each app rebuilds its own. Files inside them are deleted; the folders, and everything outside them, stay.',
};

/** "What stays" away from the Mac: only what the clear's own rule guarantees. */
export const clearGuaranteesOther: readonly string[] = [
  'Every conversation in every AI tool',
  'Custom instructions, memories, system prompts',
  'Project context (Claude Code, Cursor)',
  'Login sessions — you stay signed in',
  'Browser bookmarks, history, autofill',
  'Everything outside the folders listed above: settings, conversation logs, extension storage',
];

/** The dialog's last line away from the Mac. */
export const clearWorstCaseOther = 'Worst case: each app rebuilds these caches the next time it needs them.';
