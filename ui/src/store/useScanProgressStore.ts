// ScanProgressStore: subscribes once to "scan-progress" for the life of the
// app view, numbers each event, and reduces it into the scan screen's state.

import { useEffect, useReducer, useRef } from 'preact/hooks';
import { initialScanProgress, reduceScanProgress, type ScanProgressState } from '../lib/scanProgress';
import type { ScanProgress } from '../types';
import type { Unlisten } from '../bridge';

export type ListenFn = (name: string, handler: (payload: ScanProgress) => void) => Promise<Unlisten>;

export interface ScanProgressStore {
  state: ScanProgressState;
  /** Settles once the subscription is in place or has failed. */
  ready: Promise<void>;
  resetScanProgress: () => void;
}

export const SCAN_PROGRESS_EVENT = 'scan-progress';

export function useScanProgressStore(listen: ListenFn): ScanProgressStore {
  const [state, dispatch] = useReducer(reduceScanProgress, undefined, initialScanProgress);
  const nextKey = useRef(0);
  const readyRef = useRef<{ promise: Promise<void>; settle: () => void } | null>(null);
  if (!readyRef.current) {
    let settle = () => {};
    const promise = new Promise<void>((resolve) => {
      settle = resolve;
    });
    readyRef.current = { promise, settle };
  }

  useEffect(() => {
    let disposed = false;
    let unlisten: Unlisten | null = null;
    const settle = readyRef.current!.settle;
    listen(SCAN_PROGRESS_EVENT, (payload) => {
      if (disposed) return;
      nextKey.current += 1;
      dispatch({ type: 'event', payload, key: nextKey.current });
    }).then(
      (stop) => {
        if (disposed) stop();
        else unlisten = stop;
        settle();
      },
      () => settle(), // no live progress; the scan still runs
    );
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, [listen]);

  const resetRef = useRef(() => dispatch({ type: 'reset' }));
  return { state, ready: readyRef.current.promise, resetScanProgress: resetRef.current };
}
