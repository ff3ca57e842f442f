// Self-install from a disk image. (Placeholder until it lands.)
#pragma once

#include <optional>
#include <string>

namespace cw::installer {

bool is_running_from_dmg();
// Nothing on success (the application then ends itself), or an error text.
std::optional<std::string> install_to_applications();

}  // namespace cw::installer
