// Offer to move the app into Applications when it runs straight from its disk
// image. Asks the back end once per start; "Continue without installing"
// hides the offer until the next start.

import { useEffect, useState } from 'preact/hooks';
import { callCommand } from '../bridge';
import { InstallPromptCard } from './InstallPromptCard';

// The answer is asked for once per start of the app, however often the prompt is drawn.
let runningFromDmg: Promise<boolean> | null = null;
let dismissed = false;

function askRunningFromDmg(): Promise<boolean> {
  runningFromDmg ??= callCommand('is_running_from_dmg').then(
    (answer) => answer === true,
    () => false,
  );
  return runningFromDmg;
}

export function InstallPrompt() {
  const [visible, setVisible] = useState(false);

  useEffect(() => {
    let live = true;
    askRunningFromDmg().then((yes) => {
      if (live && yes && !dismissed) setVisible(true);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!visible) return null;
  return (
    <InstallPromptCard
      onContinue={() => {
        dismissed = true;
        setVisible(false);
      }}
    />
  );
}
