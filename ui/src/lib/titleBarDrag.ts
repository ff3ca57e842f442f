// Which presses on the title bar start a window drag: a primary-button press
// that does not land on a control.

/** Elements inside which a press is left to the element itself. */
export const NO_DRAG_SELECTOR = 'button, a, input, textarea, select, [role="button"], [data-keycap]';

export interface PressLike {
  button: number;
  target: EventTarget | null;
}

export function startsWindowDrag(event: PressLike): boolean {
  if (event.button !== 0) return false;
  const target = event.target as Element | null;
  if (!target || typeof (target as Element).closest !== 'function') return true;
  return target.closest(NO_DRAG_SELECTOR) === null;
}
