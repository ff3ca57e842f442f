// A number that counts up from 0 to its target on display frames, with a
// cubic ease-out, shown with the locale's digit grouping.

import { useEffect, useState } from 'preact/hooks';
import { countUpValue, formatCount } from '../lib/format';

interface CountUpProps {
  to: number;
  /** Milliseconds to wait before counting. */
  delay?: number;
  /** Milliseconds the count takes. */
  dur?: number;
}

export function CountUp({ to, delay = 0, dur = 1400 }: CountUpProps) {
  const [value, setValue] = useState(0);

  useEffect(() => {
    let frame = 0;
    let start = 0;
    setValue(0);
    const tick = (now: number) => {
      if (!start) start = now;
      const p = dur > 0 ? (now - start) / dur : 1;
      setValue(countUpValue(to, p));
      if (p < 1) frame = requestAnimationFrame(tick);
    };
    const timer = setTimeout(() => {
      frame = requestAnimationFrame(tick);
    }, delay);
    return () => {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
    };
  }, [to, delay, dur]);

  return <span>{formatCount(value)}</span>;
}
