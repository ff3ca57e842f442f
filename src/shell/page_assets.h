// The interface document built into the program, and the content-security
// policy it is served with: only the document's own inline scripts run, and
// nothing is loaded from the network. Never reads the page from disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cw::shell {

// The embedded "index.html".
std::string_view interface_page();

// Where the page may connect: nowhere (in the window, whose bridge is not a
// network request) or back to its own origin (the loopback server).
enum class ConnectRule { None, Self };

// The 'sha256-…' sources of every inline <script> element of a document, in
// document order; scripts with a src attribute are left out.
std::vector<std::string> inline_script_hashes(std::string_view html);

// The policy for a document: its inline scripts by hash, inline styles,
// images and fonts from itself or data: URLs, no frames, forms or plugins.
std::string content_security_policy(std::string_view html, ConnectRule connect);

}  // namespace cw::shell
