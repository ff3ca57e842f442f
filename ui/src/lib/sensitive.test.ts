import { describe, expect, it } from 'vitest';
import type { AiPromptScan, ClassificationResult, Flagged } from '../types';
import { SensitiveTexts, sensitiveTexts } from './sensitive';

const flag = (url: string, title: string): Flagged => ({
  url,
  title,
  host: '',
  last_visit_unix: null,
  browser: 'Chrome',
  category: 'Legal',
  emoji: '',
  score: 80,
  reason: '',
});

describe('sensitive texts', () => {
  const history = {
    flagged: [flag('https://www.google.com/search?q=dui+stay+on+your+record', 'DUI stay on your record - Google Search'), flag('https://reddit.com/r/legaladvice/1', 'evict me : r/legaladvice')],
  } as ClassificationResult;
  const prompts = {
    flagged: [
      { prompt: 'my therapist said,', category: 'Therapy' },
      { prompt: 'Encrypted cache, 3 files', category: 'DEVICE CACHE' },
    ],
  } as unknown as AiPromptScan;
  const texts = sensitiveTexts(history, prompts);

  it.each([
    ['the same title, whatever its case and spacing', '  Evict me :  R/legaladvice ', true],
    ['a flagged address', 'https://reddit.com/r/legaladvice/1', true],
    ['the search term a flagged result page is titled by', 'dui stay on your record', true],
    ['a flagged prompt as typed, separator and all', 'my therapist said,', true],
    ['a part of a title that is not its search term', 'evict', false],
    ['an unrelated text', 'sourdough starter', false],
    ['an empty text', '  ', false],
    ['the device-cache summary, which holds no typed text', 'Encrypted cache, 3 files', false],
  ])('%s', (_name, text, want) => {
    expect(texts.has(text)).toBe(want);
  });

  it('holds nothing without scans', () => {
    expect(sensitiveTexts(null, null).has('anything')).toBe(false);
    expect(new SensitiveTexts(['']).has('')).toBe(false);
  });
});
