// The install card itself: installs into Applications and relaunches, or lets
// the user carry on from the disk image. Shows the installer's error text when
// the copy fails, and both buttons work again.

import { useRef, useState } from 'preact/hooks';
import { callCommand } from '../bridge';
import { installErrorText } from '../lib/install';
import { useModalDialog } from './useModalDialog';
import './InstallPrompt.css';

interface InstallPromptCardProps {
  onContinue: () => void;
}

export function InstallPromptCard({ onContinue }: InstallPromptCardProps) {
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  const install = useRef<HTMLButtonElement>(null);
  useModalDialog(card, installing ? null : onContinue, install);

  async function startInstall() {
    if (installing) return;
    setInstalling(true);
    setError(null);
    try {
      // On success the installed copy is opened and this instance quits shortly after.
      await callCommand('install_to_applications');
    } catch (err) {
      setInstalling(false);
      setError(installErrorText(err));
    }
  }

  return (
    <div class="install-backdrop">
      <div
        ref={card}
        class="install-card anim-slide-up-sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby="install-title"
        aria-describedby="install-text"
        aria-busy={installing}
        tabIndex={-1}
      >
        <div class="install-tile" aria-hidden="true">
          <svg viewBox="0 0 24 24" width="28" height="28" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">
            <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
            <polyline points="7 10 12 15 17 10" />
            <line x1="12" y1="15" x2="12" y2="3" />
          </svg>
        </div>
        <h2 id="install-title" class="install-title">
          Install Clearwarden
        </h2>
        <p id="install-text" class="install-text">
          You're running Clearwarden straight from the disk image. Move it to your Applications folder so it stays after you
          eject the installer — and so launching is one click next time.
        </p>
        <button ref={install} type="button" class="install-button" disabled={installing} onClick={startInstall}>
          {installing ? 'Installing…' : 'Install & Launch'}
        </button>
        <button type="button" class="install-skip" disabled={installing} onClick={onContinue}>
          Continue without installing
        </button>
        {error && (
          <p class="install-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </div>
  );
}
