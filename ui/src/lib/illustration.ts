// Data of the welcome illustration: a small seeded generator so that the same
// seed always draws the same digits and particles.

/** Linear congruential generator: r ← (r × 9301 + 49297) mod 233280, value r / 233280. */
export function seededRandom(seed: number): () => number {
  let r = seed;
  return () => {
    r = (r * 9301 + 49297) % 233280;
    return r / 233280;
  };
}

export interface StreamDigit {
  char: '0' | '1';
  top: number;
  fontSize: number;
  delay: number;
  duration: number;
  opacity: number;
}

export interface Particle {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  size: number;
  delay: number;
  duration: number;
}

export const ILLUSTRATION_WIDTH = 580;
export const ILLUSTRATION_HEIGHT = 240;
export const DIGIT_COUNT = 48;
export const PARTICLE_COUNT = 34;
/** Seconds each snippet spends in the lens; the cycle is six of them. */
export const SNIPPET_SLOT_S = 1.6;

export function makeDigits(count = DIGIT_COUNT, seed = 13): StreamDigit[] {
  const rand = seededRandom(seed);
  const digits: StreamDigit[] = [];
  for (let i = 0; i < count; i++) {
    const char = rand() > 0.5 ? '1' : '0';
    const top = 12 + rand() * (ILLUSTRATION_HEIGHT - 24);
    const fontSize = 11 + Math.floor(rand() * 5);
    const delay = rand() * 5;
    const duration = 4.5 + rand() * 2.5;
    const opacity = 0.18 + rand() * 0.32;
    digits.push({ char, top, fontSize, delay, duration, opacity });
  }
  return digits;
}

export function makeParticles(count = PARTICLE_COUNT, seed = 37): Particle[] {
  const rand = seededRandom(seed);
  const particles: Particle[] = [];
  for (let i = 0; i < count; i++) {
    const angle = (rand() - 0.5) * 0.9;
    const distance = 60 + rand() * 90;
    const startX = 360 + rand() * 30;
    const startY = 80 + rand() * 60;
    const size = 1.5 + rand() * 2;
    const delay = rand() * 9.6;
    const duration = 1.4 + rand() * 0.9;
    particles.push({
      startX,
      startY,
      endX: Math.cos(angle) * distance,
      endY: Math.sin(angle) * distance,
      size,
      delay,
      duration,
    });
  }
  return particles;
}
