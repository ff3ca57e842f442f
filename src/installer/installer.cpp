#include "installer/installer.h"

namespace cw::installer {

bool is_running_from_dmg() { return false; }
std::optional<std::string> install_to_applications() { return std::string("not built yet"); }

}  // namespace cw::installer
