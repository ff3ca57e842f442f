// One row of the scan screen's stage list: icon tile, label and its state.

import type { ScanStage } from '../data/scanStages';
import type { StageState } from '../lib/scanProgress';

interface StageRowProps {
  stage: ScanStage;
  status: StageState;
}

export function StageRow({ stage, status }: StageRowProps) {
  return (
    <li class={`stage-row stage-${status}${status === 'active' ? ' anim-track-pulse' : ''}`} data-stage={stage.key} data-status={status}>
      <span class="stage-icon" aria-hidden="true">
        {status === 'done' ? '✓' : stage.icon}
      </span>
      <span class="stage-label">{stage.label}</span>
      {status === 'active' && <span class="stage-live">live</span>}
      <span class="visually-hidden">{status === 'done' ? 'done' : status === 'active' ? 'in progress' : 'waiting'}</span>
    </li>
  );
}
