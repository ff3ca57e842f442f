// Progress of a running scan, reduced from "scan-progress" events: per-stage
// status that only moves forward, merged counters, the six-line live log and
// the latest announced label. Also the scan screen's percentage and status
// text, which are derived from that state.

import { FEED_LENGTH, STAGE_KEYS, scanStages } from '../data/scanStages';
import type { ScanProgress, StageKey } from '../types';

export type StageState = 'waiting' | 'active' | 'done';

export interface FeedEntry {
  stage: StageKey;
  label: string;
  path: string;
  key: number;
}

export interface ActiveLabel {
  stage: StageKey;
  text: string;
}

export interface ScanProgressState {
  stageStatus: Record<StageKey, StageState>;
  counts: Record<string, number>;
  feed: FeedEntry[];
  activeLabel: ActiveLabel | null;
}

export type ScanProgressAction = { type: 'reset' } | { type: 'event'; payload: ScanProgress; key: number };

export function initialScanProgress(): ScanProgressState {
  return {
    stageStatus: { browsers: 'waiting', url_classify: 'waiting', ai_history: 'waiting', ai_prompts: 'waiting', score: 'waiting' },
    counts: {},
    feed: [],
    activeLabel: null,
  };
}

function isStageKey(stage: unknown): stage is StageKey {
  return typeof stage === 'string' && (STAGE_KEYS as readonly string[]).includes(stage);
}

export function reduceScanProgress(state: ScanProgressState, action: ScanProgressAction): ScanProgressState {
  if (action.type === 'reset') return initialScanProgress();

  const event = action.payload;
  if (!event || !isStageKey(event.stage)) return state;
  const stage = event.stage;
  let next = state;

  // Stage status only moves forward: waiting → active → done.
  const current = state.stageStatus[stage];
  let status: StageState = current;
  let activeLabel = state.activeLabel;
  if (event.status === 'started' || event.status === 'active') {
    if (current === 'waiting') status = 'active';
  } else if (event.status === 'done') {
    status = 'done';
    if (activeLabel && activeLabel.stage === stage) activeLabel = null;
  }

  const label = typeof event.label === 'string' ? event.label : undefined;
  if (label && (activeLabel === null || activeLabel.text !== label)) {
    activeLabel = { stage, text: label };
  }

  if (status !== current || activeLabel !== state.activeLabel) {
    next = {
      ...next,
      stageStatus: status !== current ? { ...state.stageStatus, [stage]: status } : state.stageStatus,
      activeLabel,
    };
  }

  if (typeof event.path === 'string' && event.path.length > 0) {
    const entry: FeedEntry = { stage, label: label ?? stage, path: event.path, key: action.key };
    next = { ...next, feed: [entry, ...state.feed].slice(0, FEED_LENGTH) };
  }

  if (event.counts && typeof event.counts === 'object') {
    let counts = state.counts;
    for (const [name, value] of Object.entries(event.counts)) {
      if (typeof value !== 'number' || counts[name] === value) continue;
      if (counts === state.counts) counts = { ...state.counts };
      counts[name] = value;
    }
    if (counts !== state.counts) next = { ...next, counts };
  }

  return next;
}

/** Share of the scan done, 0–100: done stages count whole, active ones half; capped at 95 until ready. */
export function scanPercent(stageStatus: Record<StageKey, StageState>, ready: boolean): number {
  let done = 0;
  let active = 0;
  for (const key of STAGE_KEYS) {
    if (stageStatus[key] === 'done') done += 1;
    else if (stageStatus[key] === 'active') active += 1;
  }
  let p = (done + 0.5 * active) / STAGE_KEYS.length;
  if (!ready) p = Math.min(p, 0.95);
  return Math.round(100 * p);
}

/** Labels that only name a stage; beside a stage's own name they would say nothing new. */
const STAGE_TITLES = new Set(scanStages.map((s) => s.label.toLowerCase()));

/**
 * The status line: the first active stage with the latest label, unless that
 * label is only a stage's name. With no stage active: "Finalising…" once the
 * scans have settled or every scan stage has reported done (the score is
 * asked for last), else "Waiting for scanner…".
 */
export function scanStatusText(progress: Pick<ScanProgressState, 'stageStatus' | 'activeLabel'>, ready: boolean): string {
  const active = scanStages.find((s) => progress.stageStatus[s.key] === 'active');
  if (active) {
    const label = progress.activeLabel?.text;
    const detail = label && !STAGE_TITLES.has(label.toLowerCase()) ? ` — ${label}` : '';
    return `${active.icon} ${active.label}${detail}…`;
  }
  const scansDone = STAGE_KEYS.every((key) => key === 'score' || progress.stageStatus[key] === 'done');
  return ready || scansDone ? 'Finalising…' : 'Waiting for scanner…';
}
