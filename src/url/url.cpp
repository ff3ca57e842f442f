// Placeholder until the parser lands.
#include "url/url.h"

namespace cw::url {

std::optional<Url> parse(std::string_view, const Url*) { return std::nullopt; }
std::vector<std::pair<std::string, std::string>> parse_urlencoded(std::string_view) { return {}; }

}  // namespace cw::url
