// The interface document built into the program, and the content-security
// policy it is served with: only the document's own inline scripts run, and
// nothing is loaded from the network. Never reads the page from disk, and
// never hashes it: the scripts' hashes are computed when the page is embedded
// (page_hashes.cmake, run by build_page.cmake).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cw::shell {

// The embedded "index.html".
std::string_view interface_page();

// The 'sha256-…' sources of every inline <script> element of the embedded
// page, in document order (scripts with a src attribute left out).
std::span<const std::string_view> interface_page_script_hashes();

// Where the page may connect: nowhere (in the window, whose bridge is not a
// network request) or back to its own origin (the loopback server).
enum class ConnectRule { None, Self };

// The policy for a document whose inline scripts have these sources: those
// scripts only ('none' without any), inline styles, images and fonts from
// itself or data: URLs, no frames, forms or plugins.
std::string content_security_policy(std::span<const std::string_view> script_hashes, ConnectRule connect);

// The embedded page's policy.
std::string interface_page_policy(ConnectRule connect);

}  // namespace cw::shell
