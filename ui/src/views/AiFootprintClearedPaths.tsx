// After a cache clear: a collapsible list of the folders that were emptied,
// with the home and per-user temporary folders shortened.

import { cacheDirectoriesText, shortenClearedPath } from '../lib/aiFootprint';

interface AiFootprintClearedPathsProps {
  paths: string[];
  /** Whether the scan ran on the Mac's layout, whose folders the note names. */
  mac: boolean;
  open: boolean;
  onToggle: () => void;
}

export function AiFootprintClearedPaths({ paths, mac, open, onToggle }: AiFootprintClearedPathsProps) {
  return (
    <div class={`aif-paths${open ? ' is-open' : ''}`}>
      <button type="button" class="aif-paths-toggle" aria-expanded={open} aria-controls="aif-paths-list" onClick={onToggle}>
        <span>
          <span class="aif-paths-caret" aria-hidden="true">
            {open ? '▾' : '▸'}
          </span>{' '}
          Show what was deleted {'\u00a0·\u00a0'} {cacheDirectoriesText(paths.length)}
        </span>
        <span class="aif-paths-verified">✓ verified safe</span>
      </button>
      {open && (
        <div id="aif-paths-list" class="aif-paths-list">
          <ul>
            {paths.map((p, i) => (
              <li key={`${i}:${p}`} title={p}>
                {shortenClearedPath(p)}
              </li>
            ))}
          </ul>
          <p class="aif-paths-note">
            {mac
              ? 'All inside Apple-classified cache dirs. Application Support, Containers, Keychain, and conversation data were never touched.'
              : 'Only files inside these cache folders were deleted. Settings, conversation logs and extension storage were never touched.'}
          </p>
        </div>
      )}
    </div>
  );
}
