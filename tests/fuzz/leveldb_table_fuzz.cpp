// The LevelDB table reader on arbitrary bytes, with and without checksums:
// never reads outside the buffer (the sanitizers watch), counts every entry
// it passes on and stops when asked; a file without a valid footer yields
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/leveldb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cw::decoders;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  for (const bool verify : {true, false}) {
    const LevelDbLimits limits{std::size_t{1} << 20, verify};
    std::uint64_t seen = 0;
    const LevelDbStats all = read_table_file(file, [&](const LevelDbEntry& e) {
      ++seen;
      if (e.kind == EntryKind::Delete && !e.value.empty()) std::abort();
      return true;
    }, limits);
    if (all.entries != seen || all.stopped) std::abort();
    if (all.not_a_table && seen != 0) std::abort();
    const LevelDbStats first = read_table_file(file, [](const LevelDbEntry&) { return false; }, limits);
    if (first.stopped != (seen > 0) || first.entries > 1) std::abort();
  }
  return 0;
}
