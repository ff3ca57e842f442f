// What the install prompt shows when installing into Applications fails.

export const INSTALL_FALLBACK_ERROR = 'Install failed. You can drag Clearwarden to Applications manually.';

/** The installer's own error text when it sent one, otherwise the general advice. */
export function installErrorText(error: unknown): string {
  return typeof error === 'string' && error.trim() !== '' ? error : INSTALL_FALLBACK_ERROR;
}
