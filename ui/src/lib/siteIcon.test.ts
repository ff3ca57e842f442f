// Site icons: rule order and the kinds of domain each rule catches.

import { describe, expect, it } from 'vitest';
import { SITE_ICON_RULES } from '../data/siteIconRules';
import { siteIcon } from './siteIcon';

describe('siteIcon', () => {
  it('has thirty-two rules before the default', () => {
    expect(SITE_ICON_RULES).toHaveLength(32);
  });

  it.each([
    ['chatgpt.com', '💭'],
    ['openai.com', '💭'],
    ['claude.ai', '💬'],
    ['gemini.google.com', '✨'],
    ['perplexity.ai', '🔮'],
    ['character.ai', '🎭'],
    ['poe.com', '🎭'],
    ['github.com', '💻'],
    ['stackoverflow.com', '💡'],
    ['crates.io', '📦'],
    ['fly.io', '☁️'],
    ['google.com', '🔍'],
    ['duckduckgo.com', '🔍'],
    ['youtube.com', '📺'],
    ['target.com', '🛒'],
    ['mail.ru', '✉️'],
    ['x.com', '🐦'],
    ['threads.net', '👥'],
    ['reddit.com', '🔶'],
    ['notion.so', '📄'],
    ['box.com', '🗂️'],
    ['ycombinator.com', '📰'],
    ['booking.com', '✈️'],
    ['lyft.com', '🚗'],
    ['doordash.com', '🍔'],
    ['soundcloud.com', '🎵'],
    ['chase.com', '🏦'],
    ['venmo.com', '💳'],
    ['mayoclinic.org', '🩺'],
    ['icloud.com', '🍎'],
    ['irs.gov', '🏛️'],
    ['mit.edu', '🎓'],
    ['wikipedia.org', '🌐'],
  ])('%s → %s', (domain, emoji) => {
    expect(siteIcon(domain)).toBe(emoji);
  });

  it.each([
    // The ride rule comes before the food rule.
    ['ubereats.com', '🚗'],
    // Exact rules do not catch other domains that merely contain the name.
    ['google.co.uk', '🌐'],
    ['box.x.com', '🌐'],
    // Media before shopping: a streaming domain that also contains a shop name.
    ['amazonvideo-netflix.com', '📺'],
    // Health rule before the government rule.
    ['nih.gov', '🩺'],
    // ".bank" only at the end; ".gov." anywhere.
    ['first.bank', '🏦'],
    ['bank.example', '🌐'],
    ['hmrc.gov.uk', '🏛️'],
    ['gov.uk', '🌐'],
    // AI chat before mail: "mail." inside a chat domain.
    ['mail.chatgpt.com', '💭'],
  ])('order: %s → %s', (domain, emoji) => {
    expect(siteIcon(domain)).toBe(emoji);
  });
});
