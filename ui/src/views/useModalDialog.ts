// What every modal dialog of the interface does while it is open: Escape
// runs its cancel action, focus moves to the dialog's first control (or the
// one named) and stays inside on Tab, the page behind does not scroll, and
// focus goes back where it was on close.

import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Open dialogs, most recent last; only the top one answers keys. */
const openDialogs: object[] = [];
/** The page's own overflow setting, kept while any dialog holds the page still. */
let savedOverflow = '';

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.offsetParent !== null || el === document.activeElement);
}

/**
 * @param dialog the dialog's sheet
 * @param onEscape what Escape does; null while Escape should do nothing
 * @param initialFocus the element focused first; otherwise the dialog's first control,
 *   skipping scroll regions marked `data-scroll-region` (the sheet itself when it has none)
 */
export function useModalDialog(
  dialog: RefObject<HTMLElement>,
  onEscape: (() => void) | null,
  initialFocus?: RefObject<HTMLElement>,
): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;

  // A layout effect, so the keys and focus are taken in the same commit that
  // draws the dialog: an Escape pressed right after it appears is not lost.
  useLayoutEffect(() => {
    const token = {};
    const html = document.documentElement;
    if (openDialogs.length === 0) {
      savedOverflow = html.style.overflow;
      html.style.overflow = 'hidden';
    }
    openDialogs.push(token);
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = dialog.current;
    // A scrolling region may be a Tab stop, but it is never the control focused first.
    const first = initialFocus?.current ?? (root ? focusables(root).find((el) => !el.hasAttribute('data-scroll-region')) : undefined) ?? root;
    first?.focus({ preventScroll: true });

    const onKey = (e: KeyboardEvent) => {
      const root = dialog.current;
      if (!root || openDialogs[openDialogs.length - 1] !== token) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        escape.current?.();
        return;
      }
      if (e.key !== 'Tab') return;
      const items = focusables(root);
      if (items.length === 0) {
        e.preventDefault();
        root.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (e.shiftKey && (active === first || active === root || !root.contains(active))) {
        e.preventDefault();
        last.focus();
      } else if (!e.shiftKey && (active === last || !root.contains(active))) {
        e.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKey, true);

    return () => {
      document.removeEventListener('keydown', onKey, true);
      openDialogs.splice(openDialogs.indexOf(token), 1);
      if (openDialogs.length === 0) html.style.overflow = savedOverflow;
      if (previous && previous.isConnected) previous.focus({ preventScroll: true });
    };
    // Set up once per opening; the current Escape action is read through the ref.
  }, []);
}
