// The LevelDB log reader on arbitrary bytes, with and without checksums:
// never reads outside the buffer (the sanitizers watch), stays under its
// decoding cap, counts every entry it passes on and stops when asked.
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
    const LevelDbStats all = read_log_file(file, [&](const LevelDbEntry& e) {
      ++seen;
      if (e.kind == EntryKind::Delete && !e.value.empty()) std::abort();
      return true;
    }, limits);
    if (all.entries != seen || all.stopped) std::abort();
    std::size_t record_bytes = 0;
    (void)read_log_records(file, [&](std::string_view record) {
      record_bytes += record.size();
      return true;
    }, limits);
    if (record_bytes > limits.max_decoded_bytes) std::abort();
    const LevelDbStats first = read_log_file(file, [](const LevelDbEntry&) { return false; }, limits);
    if (first.stopped != (seen > 0) || first.entries > 1) std::abort();
  }
  return 0;
}
