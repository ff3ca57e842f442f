// Root view: the title bar, the install prompt, and one of the three screens
// (welcome, scanning, results), plus the erase dialog over the results.
// Runs the full scan and keeps its results.

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { callCommand, hasWindow, listenEvent } from '../bridge';
import { nextFrame, runFullScan, ScanFailure, sleep, stepBoundMs, type FullScanResult } from '../lib/scanFlow';
import { useScanProgressStore, type ListenFn } from '../store/useScanProgressStore';
import { EraseDialog } from './EraseDialog';
import { InstallPrompt } from './InstallPrompt';
import { ResultsScreen } from './ResultsScreen';
import { ScanScreen } from './ScanScreen';
import { TitleBar } from './TitleBar';
import { WelcomeScreen } from './WelcomeScreen';

export type Screen = 'welcome' | 'scanning' | 'results';

const listenProgress = listenEvent as ListenFn;

export function AppView() {
  const progress = useScanProgressStore(listenProgress);
  const [screen, setScreen] = useState<Screen>('welcome');
  const [found, setFound] = useState<FullScanResult | null>(null);
  const [ready, setReady] = useState(false);
  const [eraseOpen, setEraseOpen] = useState(false);
  const [failure, setFailure] = useState<ScanFailure | null>(null);
  // Each scan gets a number; answers of an abandoned scan are dropped.
  const runId = useRef(0);
  const progressRef = useRef(progress);
  progressRef.current = progress;

  const scanning = useRef(false);

  const startScan = useCallback(async () => {
    // A second press before the scan screen replaces the button starts nothing.
    if (scanning.current) return;
    scanning.current = true;
    const run = ++runId.current;
    const current = () => runId.current === run;
    setReady(false);
    setFailure(null);
    progressRef.current.resetScanProgress();
    setScreen('scanning');
    try {
      const result = await runFullScan({
        call: callCommand,
        nextFrame,
        sleep,
        progressReady: () => progressRef.current.ready,
        onParallelDone: () => {
          if (current()) setReady(true);
        },
        stepTimeoutMs: stepBoundMs(),
      });
      if (!current()) return;
      setFound(result);
      setScreen('results');
    } catch (err) {
      if (!current()) return;
      setFailure(err instanceof ScanFailure ? err : new ScanFailure('scan_browsers', String(err)));
    } finally {
      if (current()) scanning.current = false;
    }
  }, []);

  const backToWelcome = useCallback(() => {
    runId.current += 1;
    scanning.current = false;
    setFailure(null);
    setScreen('welcome');
  }, []);

  const rescan = useCallback(() => {
    setFound(null);
    setEraseOpen(false);
    setScreen('welcome');
  }, []);

  // After an erase the results are out of date: scan again straight away.
  const scanAfterErase = useCallback(() => {
    setEraseOpen(false);
    void startScan();
  }, [startScan]);

  // The window's "Run new scan" (its tray menu, `clearwarden-app --scan`):
  // a new scan unless one runs or the erase dialog is open.
  const eraseOpenRef = useRef(eraseOpen);
  eraseOpenRef.current = eraseOpen;
  useEffect(() => {
    if (!hasWindow()) return;
    let unlisten: (() => void) | null = null;
    let gone = false;
    listenEvent('run-scan', () => {
      if (!scanning.current && !eraseOpenRef.current) void startScan();
    })
      .then((u) => (gone ? u() : (unlisten = u)))
      .catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [startScan]);

  useEffect(() => {
    window.scrollTo(0, 0);
    // Styles that depend on the screen (the results let endless animations rest).
    document.documentElement.dataset.screen = screen;
  }, [screen]);

  return (
    <>
      <InstallPrompt />
      <TitleBar />
      <div class="app-body">
        {screen === 'welcome' && <WelcomeScreen onBegin={startScan} />}
        {screen === 'scanning' && <ScanScreen ready={ready} progress={progress.state} failure={failure} onBack={backToWelcome} />}
        {screen === 'results' && found && (
          <ResultsScreen
            scan={found.scan}
            score={found.score}
            urlClassification={found.urlClassification}
            aiHistory={found.aiHistory}
            aiPrompts={found.aiPrompts}
            secrets={found.secrets}
            leftOut={found.leftOut}
            classifier={found.classifier}
            onErase={() => setEraseOpen(true)}
            onRescan={rescan}
          />
        )}
      </div>
      {/* Says, politely, when the results have arrived (focus moves to their heading too). */}
      <p class="visually-hidden" role="status" aria-live="polite" data-testid="results-announcement">
        {screen === 'results' && found ? 'Scan complete. The results are below.' : ''}
      </p>
      {eraseOpen && found && (
        <EraseDialog scan={found.scan} flagged={found.urlClassification?.flagged} onCancel={() => setEraseOpen(false)} onConfirm={() => setEraseOpen(false)} onErased={scanAfterErase} />
      )}
    </>
  );
}
