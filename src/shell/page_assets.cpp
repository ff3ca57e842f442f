// The embedded interface document and its content-security policy.
#include "shell/page_assets.h"

#include <cstddef>
#include <vector>

namespace cw::shell {
namespace generated {
// Declared only; interface_page and interface_page_script_hashes read this data in place through
// views, without copying it.
extern const unsigned char interface_page_data[];
extern const std::size_t interface_page_size;
extern const char* const interface_page_script_hashes[];
extern const std::size_t interface_page_script_hash_count;
}  // namespace generated

std::string_view interface_page() {
  // The view takes its length from the stated size, so a NUL byte inside the page or a missing
  // terminator does not shorten it.
  return {reinterpret_cast<const char*>(generated::interface_page_data), generated::interface_page_size};
}

std::span<const std::string_view> interface_page_script_hashes() {
  // The vector is built once, on the first call, and reused after that. Each entry views one of
  // the C strings, with its length measured when the vector is built.
  static const std::vector<std::string_view> hashes(generated::interface_page_script_hashes,
                                                    generated::interface_page_script_hashes +
                                                        generated::interface_page_script_hash_count);
  return hashes;
}

std::string content_security_policy(std::span<const std::string_view> script_hashes, ConnectRule connect) {
  std::string scripts;
  // Joins the hashes with single spaces. For example, "a" and "b" give "a b", because no separator
  // goes in while scripts is still empty.
  for (const auto h : script_hashes) scripts += (scripts.empty() ? "" : " ") + std::string(h);
  // With no hash at all, script-src becomes 'none', so the directive is never left without a
  // source.
  if (scripts.empty()) scripts = "'none'";
  // Only connect-src depends on connect: Self gives 'self' and None gives 'none'.
  return "default-src 'none'; script-src " + scripts +
         "; style-src 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src " +
         (connect == ConnectRule::Self ? "'self'" : "'none'") +
         "; base-uri 'none'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'; object-src 'none'";
}

std::string interface_page_policy(ConnectRule connect) {
  return content_security_policy(interface_page_script_hashes(), connect);
}

}  // namespace cw::shell
