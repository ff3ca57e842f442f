// The emoji shown beside a domain in the recent-browsing list.

import { DEFAULT_SITE_ICON, SITE_ICON_RULES, type SiteIconRule } from '../data/siteIconRules';

function matches(rule: SiteIconRule, domain: string): boolean {
  return (
    (rule.exact?.includes(domain) ?? false) ||
    (rule.contains?.some((part) => domain.includes(part)) ?? false) ||
    (rule.endsWith?.some((end) => domain.endsWith(end)) ?? false)
  );
}

/** The emoji of the first rule that matches the (lower-case, registrable) domain. */
export function siteIcon(domain: string): string {
  const d = domain.toLowerCase();
  return SITE_ICON_RULES.find((rule) => matches(rule, d))?.emoji ?? DEFAULT_SITE_ICON;
}
