// The simple disk-cache entry parser on arbitrary bytes: never reads outside
// the file (the sanitizers watch); an entry's body is a view into the file's
// bytes and its URL the key's last part; a header asked for by any case of
// its name is found the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/simple_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::decoders;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const auto entry = parse_simple_cache_entry(file);
  if (!entry) return 0;
  if (!entry->body.empty() &&
      (entry->body.data() < file.data() || entry->body.data() + entry->body.size() > file.data() + file.size()))
    std::abort();
  if (!std::string_view(entry->key).ends_with(entry->url)) std::abort();
  for (const auto& [name, value] : entry->headers) {
    std::string upper(name);
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (!cache_header(*entry, upper)) std::abort();
  }
  (void)cache_header(*entry, "content-encoding");
  return 0;
}
