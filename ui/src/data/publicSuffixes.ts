// The two-label public suffixes the interface knows about when it reduces a
// host to its registrable domain. Everything else counts as a one-label suffix.

export const TWO_LABEL_SUFFIXES: ReadonlySet<string> = new Set([
  // United Kingdom
  'co.uk',
  'ac.uk',
  'gov.uk',
  'org.uk',
  // Japan
  'co.jp',
  'ne.jp',
  'or.jp',
  // Korea
  'co.kr',
  // Australia
  'com.au',
  'net.au',
  'org.au',
  // Brazil
  'com.br',
  // India
  'co.in',
  // New Zealand
  'co.nz',
  // South Africa
  'co.za',
  // Singapore
  'com.sg',
  // Hong Kong
  'com.hk',
]);
