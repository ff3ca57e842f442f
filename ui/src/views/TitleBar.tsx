// The custom title bar: drag area for the window, app name, and the button
// that hides the window to the menu bar. In a browser there is no window of
// ours: the bar is then only the name, with no Hide control and no drag.
// Where the desktop draws the window's title bar (windowFrame() 'native'),
// that bar has the name and Hide, and the page draws none.

import { useEffect } from 'preact/hooks';
import { callCommand, hasWindow, windowFrame } from '../bridge';
import { startsWindowDrag } from '../lib/titleBarDrag';
import { modifierKey, platformKind } from '../lib/platform';
import { AppIcon } from './AppIcon';
import './TitleBar.css';

function hideWindow() {
  callCommand('tray_hide_window').catch(() => {});
}

export function TitleBar() {
  if (windowFrame() === 'native') return null;
  return <PageTitleBar />;
}

function PageTitleBar() {
  const windowed = hasWindow();
  // macOS hides through the application menu; elsewhere the page answers the shortcut itself.
  useEffect(() => {
    if (!windowed || platformKind === 'mac') return;
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey && e.key.toLowerCase() === 'h') {
        e.preventDefault();
        hideWindow();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const onMouseDown = (e: MouseEvent) => {
    if (!windowed || !startsWindowDrag(e)) return;
    e.preventDefault();
    callCommand('start_window_drag').catch(() => {});
  };

  return (
    <header class={`titlebar${windowed ? '' : ' titlebar-plain'}`} data-drag-region onMouseDown={onMouseDown}>
      <div class="titlebar-brand" data-drag-region>
        <AppIcon size={22} />
        <span class="titlebar-name" data-drag-region>
          Clearwarden
        </span>
        <span class="titlebar-year mono" data-drag-region>
          2026
        </span>
      </div>
      {windowed && (
        <button
          type="button"
          class="titlebar-hide"
          title="Hide to menu bar — app keeps running so you can scrub anytime"
          onClick={hideWindow}
        >
          <span>Hide</span>
          <kbd class="keycap" data-keycap>
            {modifierKey}H
          </kbd>
        </button>
      )}
    </header>
  );
}
