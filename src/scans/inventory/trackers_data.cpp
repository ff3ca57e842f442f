// The tracker host list. Each entry is a bare registrable domain or
// subdomain (no scheme, leading dot or path); order is significant.
#include "scans/inventory/trackers.h"

#include "sensitivity/classify.h"

namespace cw::inventory {

const std::array<std::string_view, TRACKER_HOST_COUNT> TRACKER_HOSTS = {
    "doubleclick.net",          // Google ad serving
    "google-analytics.com",     // Google Analytics
    "googletagmanager.com",     // Google Tag Manager
    "facebook.com",             // Facebook
    "facebook.net",             // Facebook script delivery
    "connect.facebook.net",     // Facebook connect scripts
    "twitter.com",              // Twitter
    "ads-twitter.com",          // Twitter ads
    "linkedin.com",             // LinkedIn
    "ads.linkedin.com",         // LinkedIn ads
    "tiktok.com",               // TikTok
    "analytics.tiktok.com",     // TikTok analytics
    "amazon-adsystem.com",      // Amazon ad system
    "adsystem.amazon.com",      // Amazon ad system on its main domain
    "scorecardresearch.com",    // Scorecard Research (comScore)
    "quantserve.com",           // Quantcast measurement
    "criteo.com",               // Criteo
    "criteo.net",               // Criteo
    "adnxs.com",                // AppNexus (Xandr)
    "rubiconproject.com",       // Rubicon Project
    "openx.net",                // OpenX
    "pubmatic.com",             // PubMatic
    "taboola.com",              // Taboola
    "outbrain.com",             // Outbrain
    "hotjar.com",               // Hotjar
    "fullstory.com",            // FullStory
    "mouseflow.com",            // Mouseflow
    "segment.io",               // Segment
    "segment.com",              // Segment
    "mixpanel.com",             // Mixpanel
    "amplitude.com",            // Amplitude
    "newrelic.com",             // New Relic
    "datadoghq.com",            // Datadog
    "bing.com",                 // Bing
    "bat.bing.com",             // Bing ad tracking
    "yahoo.com",                // Yahoo
    "ads.yahoo.com",            // Yahoo ads
    "pinterest.com",            // Pinterest
    "reddit.com",               // Reddit
    "redditstatic.com",         // Reddit static content
    "snapchat.com",             // Snapchat
    "sc-static.net",            // Snapchat static content
    "cloudflareinsights.com",   // Cloudflare web analytics
};

std::optional<std::string_view> matching_tracker(std::string_view host) {
  for (std::string_view entry : TRACKER_HOSTS)
    if (host.find(entry) != std::string_view::npos) return entry;
  return std::nullopt;
}

std::optional<std::string_view> tracker_domain_of(std::string_view host) {
  for (std::string_view entry : TRACKER_HOSTS)
    if (sensitivity::is_host_or_subdomain(host, entry)) return entry;
  return std::nullopt;
}

}  // namespace cw::inventory
