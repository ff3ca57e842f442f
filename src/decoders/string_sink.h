// How decoders hand out the texts they find: one call per string, UTF-8,
// valid only during the call. Return false to stop the decoder.
#pragma once

#include <functional>
#include <string_view>

namespace cw::decoders {

using StringSink = std::function<bool(std::string_view text)>;

}  // namespace cw::decoders
