// Profiles of the companies behind cookie-heavy hosts, keyed by the
// registrable domain on which each service sets its cookies, and the kinds of
// tracker they are grouped into. Shown in the expandable tracker rows.

export type TrackerCategoryKey =
  | 'ad-network'
  | 'retargeting'
  | 'analytics'
  | 'social-pixel'
  | 'content-rec'
  | 'search-engine'
  | 'measurement'
  | 'session-replay'
  | 'identity-graph'
  | 'chat-support'
  | 'marketing-automation';

export interface TrackerCategory {
  label: string;
  emoji: string;
}

export const TRACKER_CATEGORIES: Readonly<Record<TrackerCategoryKey, TrackerCategory>> = {
  'ad-network': { label: 'Ad network', emoji: '🎯' },
  retargeting: { label: 'Retargeting', emoji: '🔁' },
  analytics: { label: 'Analytics', emoji: '📊' },
  'social-pixel': { label: 'Social pixel', emoji: '📱' },
  'content-rec': { label: 'Content recommendation', emoji: '📰' },
  'search-engine': { label: 'Search engine', emoji: '🔍' },
  measurement: { label: 'Audience measurement', emoji: '📈' },
  'session-replay': { label: 'Session replay', emoji: '🎥' },
  'identity-graph': { label: 'Identity graph', emoji: '🆔' },
  'chat-support': { label: 'Chat / support', emoji: '💬' },
  'marketing-automation': { label: 'Marketing automation', emoji: '📨' },
};

export interface TrackerProfile {
  name: string;
  emoji: string;
  category: TrackerCategoryKey;
  owner: string;
  hq: string;
  summary: string;
  tracks: readonly string[];
}

const GOOGLE = 'Google (Alphabet)';
const US = 'United States';

export const TRACKER_CATALOG: Readonly<Record<string, TrackerProfile>> = {
  'doubleclick.net': {
    name: 'Google DoubleClick',
    emoji: '🎯',
    category: 'ad-network',
    owner: GOOGLE,
    hq: US,
    summary:
      "Google's ad-serving and ad-exchange system. Its cookie follows you across the many sites that sell ad space through Google, so ads can be chosen by where you have been.",
    tracks: [
      'Ads you were shown and which ones you clicked',
      'Sites you visit that carry Google ads',
      'A long-lived identifier tied to this browser',
      'Interests inferred from your browsing',
    ],
  },
  'google-analytics.com': {
    name: 'Google Analytics',
    emoji: '📊',
    category: 'analytics',
    owner: GOOGLE,
    hq: US,
    summary:
      "The world's most-deployed website analytics tool. ~70% of the top million sites send your scroll, click, and session data to Google Analytics.",
    tracks: [
      'Every page view on participating sites',
      'Time on page, scroll depth, button clicks',
      'Device, browser, OS, screen size, approximate location',
      'Acquisition channel — which ad/site sent you',
    ],
  },
  'googlesyndication.com': {
    name: 'Google AdSense',
    emoji: '🎯',
    category: 'ad-network',
    owner: GOOGLE,
    hq: US,
    summary:
      'The ad boxes on blogs, forums and news sites that run Google AdSense. Each one reports the page it sits on back to Google.',
    tracks: [
      'Pages you read on sites that run AdSense',
      'Ads shown to you and ads you clicked',
      'Browser and device details',
    ],
  },
  'googletagmanager.com': {
    name: 'Google Tag Manager',
    emoji: '📊',
    category: 'analytics',
    owner: GOOGLE,
    hq: US,
    summary:
      'A loader that lets site owners drop tracking scripts onto their pages without touching the code. Where it appears, other trackers usually follow.',
    tracks: [
      'Page views on sites that use it',
      'Events such as clicks, form sends and purchases',
      'Which other tracking tags fire for your visit',
    ],
  },
  'googleadservices.com': {
    name: 'Google Ads conversion',
    emoji: '🎯',
    category: 'ad-network',
    owner: GOOGLE,
    hq: US,
    summary:
      'Conversion tracking for Google Ads. When you click an ad and later buy or sign up, this tells the advertiser and Google that the ad worked on you.',
    tracks: [
      'The ad click that brought you to a site',
      'Purchases, sign-ups and other goals you completed',
      'Order values reported by the shop',
    ],
  },
  'facebook.com': {
    name: 'Meta Pixel (Facebook)',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Meta',
    hq: US,
    summary:
      'The Meta Pixel sits on shops, clinics and news sites and reports what you do there to Meta, whether or not you have a Facebook account.',
    tracks: [
      'Pages you view on sites with the pixel',
      'Products you looked at, added to cart or bought',
      'Your Facebook identity when you are signed in',
      'Hashed emails or phone numbers sites send along',
    ],
  },
  'facebook.net': {
    name: 'Meta Pixel CDN',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Meta',
    hq: US,
    summary:
      "The domain that delivers Meta's tracking scripts and social plugins to other sites. Loading it is how a page starts reporting to Meta.",
    tracks: [
      'That you loaded a page carrying Meta code',
      'Browser and device fingerprint details',
      'Events the site chooses to send to Meta',
    ],
  },
  'bing.com': {
    name: 'Microsoft Bing',
    emoji: '🔍',
    category: 'search-engine',
    owner: 'Microsoft',
    hq: US,
    summary:
      "Microsoft's search engine, which also runs Microsoft Advertising's conversion tags on other sites. Its cookies connect searches, ad clicks and later visits.",
    tracks: [
      'Search queries typed into Bing',
      'Ad clicks from Bing and Microsoft Advertising',
      'Conversions on advertiser sites',
    ],
  },
  'adnxs.com': {
    name: 'Xandr (AppNexus)',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'Microsoft',
    hq: US,
    summary:
      'A large programmatic ad exchange. When a page auctions an ad slot, your cookie ID and page context are passed to bidders in milliseconds.',
    tracks: [
      'Pages where an ad auction ran for you',
      'A cookie ID shared with bidding partners',
      'Audience segments advertisers bought',
    ],
  },
  'clarity.ms': {
    name: 'Microsoft Clarity',
    emoji: '🎥',
    category: 'session-replay',
    owner: 'Microsoft',
    hq: US,
    summary:
      'Free session-replay tool. Records your mouse movements, clicks, and scrolls — the site owner can literally watch your visit back later.',
    tracks: [
      'Mouse movements pixel-by-pixel',
      'Every click and scroll',
      'Form fills (with masking — but fields can be misconfigured)',
      'Heatmaps aggregated across thousands of sessions',
    ],
  },
  'rubiconproject.com': {
    name: 'Magnite (Rubicon Project)',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'Magnite',
    hq: US,
    summary:
      'A supply-side ad platform that sells ad space for publishers. It runs the auctions in which advertisers bid to show you an ad.',
    tracks: [
      'Pages where its auctions ran',
      'A cookie ID synced with ad buyers',
      'Device and rough location for targeting',
    ],
  },
  'criteo.com': {
    name: 'Criteo',
    emoji: '🔁',
    category: 'retargeting',
    owner: 'Criteo',
    hq: 'France',
    summary:
      "The biggest retargeting company on the open web. They're why the shoes you looked at on one site follow you around for 30 days.",
    tracks: [
      'Products you viewed on partner e-commerce sites',
      "Items you added to cart but didn't buy",
      'Purchase history for cross-site profiling',
      'Email-based identity (when sites share your hashed email)',
    ],
  },
  'criteo.net': {
    name: 'Criteo CDN',
    emoji: '🔁',
    category: 'retargeting',
    owner: 'Criteo',
    hq: 'France',
    summary:
      "Criteo's delivery domain for its tags and ad images. A visit here means a Criteo tag ran on a page you opened.",
    tracks: [
      'That a shop page loaded Criteo code',
      'Product IDs the page reported',
      'A cookie ID matched to Criteo’s main profile',
    ],
  },
  'openx.net': {
    name: 'OpenX',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'OpenX',
    hq: US,
    summary:
      'An independent ad exchange that auctions ad space on news and entertainment sites. Your cookie ID is what bidders recognise you by.',
    tracks: [
      'Pages where OpenX auctioned an ad',
      'A cookie ID synced with many ad buyers',
      'Ads shown and clicked',
    ],
  },
  'pubmatic.com': {
    name: 'PubMatic',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'PubMatic',
    hq: US,
    summary:
      'A publisher-side ad platform. It packages the ad space on sites you read and sells it, with what it knows about you, to advertisers.',
    tracks: [
      'Pages and apps where its ads ran',
      'A cookie ID shared with demand partners',
      'Device type and approximate location',
    ],
  },
  'casalemedia.com': {
    name: 'Index Exchange',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'Index Exchange',
    hq: 'Canada',
    summary:
      'An ad exchange that runs real-time auctions for publishers. Its Casale Media cookie identifies your browser to the buyers.',
    tracks: [
      'Pages where an auction ran for you',
      'A cookie ID synced with ad buyers',
      'Ad impressions and clicks',
    ],
  },
  '33across.com': {
    name: '33Across',
    emoji: '🎯',
    category: 'ad-network',
    owner: '33Across',
    hq: US,
    summary:
      'An ad platform that sells attention-based ad space and offers an identity solution meant to work without third-party cookies.',
    tracks: [
      'Pages you read on partner sites',
      'How long ads were in view',
      'A shared identifier passed to buyers',
    ],
  },
  'adform.net': {
    name: 'Adform',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'Adform',
    hq: 'Denmark',
    summary:
      'A European advertising platform for buying and serving display ads. Its cookie ties ad views and later site visits together.',
    tracks: [
      'Ads shown and clicked',
      'Visits to advertiser sites after an ad',
      'A cookie ID used for audience building',
    ],
  },
  'taboola.com': {
    name: 'Taboola',
    emoji: '📰',
    category: 'content-rec',
    owner: 'Taboola',
    hq: 'Israel / United States',
    summary:
      'The "Around the web" boxes under news articles. It picks sponsored stories for you from what you have read before.',
    tracks: [
      'Articles you read on partner sites',
      'Recommendations you clicked',
      'Interests inferred from your reading',
    ],
  },
  'outbrain.com': {
    name: 'Outbrain',
    emoji: '📰',
    category: 'content-rec',
    owner: 'Outbrain',
    hq: 'Israel / United States',
    summary:
      'Sponsored-story widgets at the end of articles. It learns from your reading history which paid links you are most likely to click.',
    tracks: [
      'Articles you read on partner sites',
      'Sponsored links you clicked',
      'Interest profile built from your reading',
    ],
  },
  'scorecardresearch.com': {
    name: 'Comscore',
    emoji: '📈',
    category: 'measurement',
    owner: 'Comscore',
    hq: US,
    summary:
      'Audience measurement for publishers and advertisers. Its Scorecard Research beacon counts who reads what, so sites can sell their audience.',
    tracks: [
      'Pages and videos you viewed on measured sites',
      'A cookie ID for counting unique visitors',
      'Demographics estimated from panels',
    ],
  },
  'tiktok.com': {
    name: 'TikTok Pixel',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'ByteDance',
    hq: 'China (HQ Beijing)',
    summary:
      "TikTok's tracking pixel on shops and other sites. It reports what you do there so TikTok can target and measure its ads.",
    tracks: [
      'Pages you viewed on sites with the pixel',
      'Add-to-cart, checkout and purchase events',
      'Hashed emails or phone numbers sites pass on',
    ],
  },
  'pinterest.com': {
    name: 'Pinterest Tag',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Pinterest',
    hq: US,
    summary:
      "Pinterest's conversion tag. Shops use it to tell Pinterest which of its users visited and bought, to aim ads back at them.",
    tracks: [
      'Product pages you viewed',
      'Sign-ups and purchases',
      'Your Pinterest identity when signed in',
    ],
  },
  'linkedin.com': {
    name: 'LinkedIn Insight',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Microsoft',
    hq: US,
    summary:
      "LinkedIn's Insight Tag on business sites. It links your visits to your professional profile — employer, job title, industry — for ad targeting.",
    tracks: [
      'Business sites you visited',
      'Your LinkedIn member identity',
      'Job title, company and industry used for targeting',
    ],
  },
  'twitter.com': {
    name: 'X / Twitter Pixel',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'X Corp',
    hq: US,
    summary:
      "X's website tag, still served from Twitter's domain. It reports visits and purchases on other sites back to X for ad targeting.",
    tracks: [
      'Pages you viewed on sites with the tag',
      'Purchases and sign-ups',
      'Your X account when signed in',
    ],
  },
  't.co': {
    name: 'X / Twitter Link Wrapper',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'X Corp',
    hq: US,
    summary:
      'Every link posted on X is wrapped in a t.co address. Following one passes through X first, which records the click.',
    tracks: [
      'Links you opened from X',
      'When you clicked them',
      'A cookie tying clicks to your browser',
    ],
  },
  'snapchat.com': {
    name: 'Snap Pixel',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Snap Inc.',
    hq: US,
    summary:
      "Snap's conversion pixel on shops and apps. It tells Snapchat which of its users saw an ad and then bought something.",
    tracks: [
      'Pages and products you viewed',
      'Purchases and sign-ups',
      'Hashed contact details sites share',
    ],
  },
  'reddit.com': {
    name: 'Reddit Pixel',
    emoji: '📱',
    category: 'social-pixel',
    owner: 'Reddit',
    hq: US,
    summary:
      "Reddit's advertising pixel on other sites, plus Reddit's own cookies. Together they connect what you read on Reddit with what you do elsewhere.",
    tracks: [
      'Visits to advertiser sites',
      'Purchases and leads reported by those sites',
      'Your Reddit account when signed in',
    ],
  },
  'demdex.net': {
    name: 'Adobe Audience Manager',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'Adobe',
    hq: US,
    summary:
      "Adobe's data-management platform. Its Demdex cookie is a shared ID that lets companies pool what they know about you into audience segments.",
    tracks: [
      'A cross-site ID shared between Adobe customers',
      'Audience segments you were placed in',
      'Visits to sites running Adobe Experience Cloud',
    ],
  },
  'everesttech.net': {
    name: 'Adobe Advertising Cloud',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'Adobe',
    hq: US,
    summary:
      "Adobe's ad-buying platform. Its EverestTech cookie tracks the ads you see and the advertiser sites you later visit.",
    tracks: [
      'Ads shown and clicked',
      'Conversions on advertiser sites',
      'A cookie ID synced with exchanges',
    ],
  },
  'bluekai.com': {
    name: 'Oracle BlueKai',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'Oracle',
    hq: US,
    summary:
      'A data marketplace that collected browsing signals into interest and demographic profiles for sale to advertisers. Oracle has since wound the business down, but its cookies linger.',
    tracks: [
      'Sites you visited across its partner network',
      'Interest and intent categories',
      'A persistent ID for matching with other data',
    ],
  },
  'liveramp.com': {
    name: 'LiveRamp',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'LiveRamp',
    hq: US,
    summary:
      'An identity company that matches offline records — loyalty cards, email lists, purchase data — to online browsers, so ads can follow a real person.',
    tracks: [
      'A durable ID linked to your email or postal address',
      'Matches between your browsers and devices',
      'Offline purchase data from partners',
    ],
  },
  'krxd.net': {
    name: 'Salesforce Audience Studio (Krux)',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'Salesforce',
    hq: US,
    summary:
      "Salesforce's data-management platform, built on Krux. It groups visitors of media and retail sites into audiences that advertisers can target.",
    tracks: [
      'Pages and sections you read',
      'Audience segments you were placed in',
      'A cookie ID shared with ad partners',
    ],
  },
  'agkn.com': {
    name: 'TransUnion (Neustar / Aggregate Knowledge)',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'TransUnion',
    hq: US,
    summary:
      "A marketing identity service now run by the credit bureau TransUnion. It ties browsers and devices to households for ad targeting and measurement.",
    tracks: [
      'Browsers and devices linked to your household',
      'Ad exposures across channels',
      'Segments built from consumer data',
    ],
  },
  'mathtag.com': {
    name: 'MediaMath',
    emoji: '🎯',
    category: 'ad-network',
    owner: 'MediaMath',
    hq: US,
    summary:
      'A demand-side platform that buys ads for brands. Its MathTag cookie identifies your browser in the auctions it bids in.',
    tracks: [
      'Ad auctions it bid in for you',
      'Ads shown and clicked',
      'Visits to advertiser sites',
    ],
  },
  'amazon-adsystem.com': {
    name: 'Amazon Advertising',
    emoji: '🛒',
    category: 'retargeting',
    owner: 'Amazon',
    hq: US,
    summary:
      "Amazon's ad system on sites and apps outside Amazon. It can use what you browse and buy on Amazon to choose the ads you see elsewhere.",
    tracks: [
      'Ads shown on third-party sites',
      'Shopping interests from Amazon',
      'Visits and purchases on advertiser sites',
    ],
  },
  'adroll.com': {
    name: 'AdRoll',
    emoji: '🔁',
    category: 'retargeting',
    owner: 'NextRoll',
    hq: US,
    summary:
      'Retargeting for small and mid-sized shops. After you leave a store, AdRoll shows you its products on other sites and in your social feeds.',
    tracks: [
      'Shops and product pages you visited',
      'Abandoned carts',
      'A cookie ID shared with ad exchanges',
    ],
  },
  'hotjar.com': {
    name: 'Hotjar',
    emoji: '🎥',
    category: 'session-replay',
    owner: 'Contentsquare',
    hq: 'Malta / France',
    summary:
      'Heatmaps and session recordings for site owners. It can replay how you moved, scrolled and clicked through a page.',
    tracks: [
      'Mouse movements, clicks and scrolls',
      'Recordings of whole visits',
      'Answers to on-page surveys',
    ],
  },
  'fullstory.com': {
    name: 'FullStory',
    emoji: '🎥',
    category: 'session-replay',
    owner: 'FullStory',
    hq: US,
    summary:
      'Session replay and product analytics. It records the page as you see it, so a company can watch your visit keystroke by keystroke.',
    tracks: [
      'Every click, tap and scroll',
      'Text typed into unmasked fields',
      'Rage clicks and errors you ran into',
    ],
  },
  'mixpanel.com': {
    name: 'Mixpanel',
    emoji: '📊',
    category: 'analytics',
    owner: 'Mixpanel',
    hq: US,
    summary:
      'Product analytics for apps and web sites. It logs what you do inside a product, event by event, often tied to your account.',
    tracks: [
      'Buttons pressed and features used',
      'Your account ID and profile fields',
      'Device, browser and location',
    ],
  },
  'segment.com': {
    name: 'Segment (Twilio)',
    emoji: '🆔',
    category: 'identity-graph',
    owner: 'Twilio',
    hq: US,
    summary:
      'A customer-data pipeline. It gathers what you do on a site or app into one profile and forwards it to dozens of other tools.',
    tracks: [
      'Page views and in-app events',
      'Your identity once you sign in',
      'Data forwarded to analytics and ad tools',
    ],
  },
  'amplitude.com': {
    name: 'Amplitude',
    emoji: '📊',
    category: 'analytics',
    owner: 'Amplitude',
    hq: US,
    summary:
      'Product analytics that follows users through apps and sites. It builds a timeline of your actions to study how you use a product.',
    tracks: [
      'Events and screens you used',
      'Your user ID and session history',
      'Device and rough location',
    ],
  },
  'intercom.io': {
    name: 'Intercom',
    emoji: '💬',
    category: 'chat-support',
    owner: 'Intercom',
    hq: 'Ireland / United States',
    summary:
      'The chat bubble in the corner of many sites. Its cookie remembers you between visits so conversations and visitor profiles carry over.',
    tracks: [
      'Pages you visited before chatting',
      'Messages you sent to support',
      'Email and name once you give them',
    ],
  },
  'drift.com': {
    name: 'Drift (Salesloft)',
    emoji: '💬',
    category: 'chat-support',
    owner: 'Salesloft',
    hq: US,
    summary:
      'Sales chat for business sites. It identifies visitors and their companies so sales teams can follow up.',
    tracks: [
      'Pages you viewed on business sites',
      'Your company, guessed from your network',
      'Chat conversations and contact details',
    ],
  },
  'zendesk.com': {
    name: 'Zendesk',
    emoji: '💬',
    category: 'chat-support',
    owner: 'Zendesk',
    hq: US,
    summary:
      "Customer-support software behind many help centres and chat widgets. It keeps your tickets and chats linked to your visits.",
    tracks: [
      'Help articles you read',
      'Support chats and tickets',
      'Your name and email',
    ],
  },
  'hubspot.com': {
    name: 'HubSpot',
    emoji: '📨',
    category: 'marketing-automation',
    owner: 'HubSpot',
    hq: US,
    summary:
      'Marketing software that tracks visitors of company sites. Once you fill in a form, your earlier anonymous visits are joined to your name.',
    tracks: [
      'Every page you viewed on the site',
      'Forms you filled in',
      'Marketing emails you opened and clicked',
    ],
  },
  'marketo.com': {
    name: 'Marketo (Adobe)',
    emoji: '📨',
    category: 'marketing-automation',
    owner: 'Adobe',
    hq: US,
    summary:
      "Adobe's marketing-automation platform. It scores you as a sales lead from the pages you read and the emails you open.",
    tracks: [
      'Page visits on company sites',
      'Email opens and clicks',
      'A lead score passed to sales',
    ],
  },
  'pardot.com': {
    name: 'Salesforce Account Engagement (Pardot)',
    emoji: '📨',
    category: 'marketing-automation',
    owner: 'Salesforce',
    hq: US,
    summary:
      "Salesforce's business-to-business marketing tool. It follows prospects across a company's site and emails and feeds the results into the sales database.",
    tracks: [
      'Pages and documents you viewed',
      'Form fills and email clicks',
      'Your profile in the company’s sales system',
    ],
  },
  'yandex.ru': {
    name: 'Yandex',
    emoji: '🔍',
    category: 'search-engine',
    owner: 'Yandex N.V.',
    hq: 'Russia (recently restructured to Netherlands)',
    summary:
      "Russia's largest search engine, which also runs the Yandex Metrica analytics and session-replay tool on sites around the world.",
    tracks: [
      'Searches on Yandex',
      'Visits, clicks and recordings via Metrica',
      'Device and location details',
    ],
  },
  'yahoo.com': {
    name: 'Yahoo',
    emoji: '🔍',
    category: 'search-engine',
    owner: 'Apollo Global Management',
    hq: US,
    summary:
      'Search, mail and news, plus an ad business that places ads across the web. Its cookies connect your activity on Yahoo with its ad network.',
    tracks: [
      'Searches and news you read on Yahoo',
      'Ad views and clicks across its network',
      'Your account when signed in',
    ],
  },
  'chartbeat.com': {
    name: 'Chartbeat',
    emoji: '📊',
    category: 'analytics',
    owner: 'Chartbeat',
    hq: US,
    summary:
      'Real-time analytics for newsrooms. It tells editors which stories you are reading right now and how far you get.',
    tracks: [
      'Articles you read',
      'How long you stayed and how far you scrolled',
      'Whether you came back',
    ],
  },
  'newrelic.com': {
    name: 'New Relic',
    emoji: '📊',
    category: 'analytics',
    owner: 'New Relic',
    hq: US,
    summary:
      'Performance monitoring for web apps. Its browser agent reports how pages load and fail for you, and can record sessions.',
    tracks: [
      'Page load times and errors you hit',
      'Pages visited during a session',
      'Browser and device details',
    ],
  },
};

/** What is known about a domain with no curated profile. */
export const FALLBACK_TRACKER: Omit<TrackerProfile, 'name'> = {
  emoji: '🌐',
  category: 'ad-network',
  owner: 'Unknown',
  hq: 'Unknown',
  summary:
    "We don't have a curated profile for this domain yet. It dropped cookies on your computer while you were browsing — typically that means an ad network, analytics tool, or third-party widget on a site you visited.",
  tracks: [
    "Page visits where this domain's script loaded",
    'A persistent cookie identifier tying sessions together',
    'Likely shared with downstream ad-tech partners',
  ],
};
