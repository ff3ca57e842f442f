// Emoji for the kinds of site in the recent-browsing list. Rules are tried in
// order and the first match wins, so narrower rules sit above broader ones
// (a food-delivery domain containing "uber" is caught by the ride rule).

export interface SiteIconRule {
  emoji: string;
  /** The domain contains one of these. */
  contains?: readonly string[];
  /** The domain is exactly one of these. */
  exact?: readonly string[];
  /** The domain ends with one of these. */
  endsWith?: readonly string[];
}

/** Used when no rule matches. */
export const DEFAULT_SITE_ICON = '🌐';

export const SITE_ICON_RULES: readonly SiteIconRule[] = [
  { emoji: '💭', contains: ['chatgpt', 'openai'] },
  { emoji: '💬', contains: ['claude.ai', 'anthropic'] },
  { emoji: '✨', contains: ['gemini'] },
  { emoji: '🔮', contains: ['perplexity'] },
  { emoji: '🎭', contains: ['character.ai', 'poe.com'] },
  { emoji: '💻', contains: ['github', 'gitlab', 'bitbucket'] },
  { emoji: '💡', contains: ['stackoverflow', 'stackexchange'] },
  { emoji: '📦', contains: ['npmjs', 'pypi', 'crates.io'] },
  { emoji: '☁️', contains: ['digitalocean', 'vercel', 'cloudflare', 'netlify', 'heroku', 'render.com', 'fly.io'] },
  { emoji: '🔍', exact: ['google.com', 'duckduckgo.com', 'bing.com'] },
  { emoji: '📺', contains: ['youtube', 'vimeo', 'netflix', 'twitch', 'hulu', 'disney'] },
  { emoji: '🛒', contains: ['amazon', 'ebay', 'etsy', 'walmart', 'target.com', 'bestbuy'] },
  { emoji: '✉️', contains: ['gmail', 'outlook', 'mail.', 'protonmail', 'fastmail'] },
  { emoji: '🐦', exact: ['x.com'], contains: ['twitter'] },
  { emoji: '👥', contains: ['facebook', 'instagram', 'threads.net'] },
  { emoji: '🔶', contains: ['reddit'] },
  { emoji: '💼', contains: ['linkedin'] },
  { emoji: '🎬', contains: ['tiktok'] },
  { emoji: '📄', contains: ['notion', 'confluence'] },
  { emoji: '📝', contains: ['medium', 'substack'] },
  { emoji: '🗂️', contains: ['dropbox', 'box.com'] },
  { emoji: '📰', contains: ['ycombinator', 'bbc.', 'cnn.', 'nytimes', 'theverge', 'techcrunch'] },
  { emoji: '✈️', contains: ['airbnb', 'booking.com', 'expedia', 'kayak', 'tripadvisor'] },
  { emoji: '🚗', contains: ['uber', 'lyft'] },
  { emoji: '🍔', contains: ['doordash', 'grubhub'] },
  { emoji: '🎵', contains: ['spotify', 'soundcloud'] },
  { emoji: '🏦', contains: ['chase', 'wellsfargo', 'bankofamerica', 'citibank', 'usbank'], endsWith: ['.bank'] },
  { emoji: '💳', contains: ['paypal', 'stripe', 'venmo', 'cashapp', 'zelle'] },
  { emoji: '🩺', contains: ['mayoclinic', 'webmd', 'nih.gov', 'healthline', 'medlineplus'] },
  { emoji: '🍎', contains: ['apple.com', 'icloud'] },
  { emoji: '🏛️', endsWith: ['.gov'], contains: ['.gov.'] },
  { emoji: '🎓', endsWith: ['.edu'] },
];
