// The LevelDB readers on arbitrary bytes, each file read both as a log and
// as a table, with and without checksums: they never read outside the
// buffer (the sanitizers watch), count every entry they pass on, give no
// value with a Delete, stop when asked, and a log's reassembled records stay
// under the decoding cap. A table without a valid footer yields nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decoders/leveldb.h"

namespace {

using namespace cw::decoders;

using Reader = LevelDbStats (*)(std::string_view, const EntrySink&, const LevelDbLimits&);

void check(Reader read, std::string_view file, const LevelDbLimits& limits) {
  std::uint64_t seen = 0;
  const LevelDbStats all = read(file, [&](const LevelDbEntry& e) {
    ++seen;
    if (e.kind == EntryKind::Delete && !e.value.empty()) std::abort();
    return true;
  }, limits);
  if (all.entries != seen || all.stopped) std::abort();
  if (all.not_a_table && seen != 0) std::abort();
  const LevelDbStats first = read(file, [](const LevelDbEntry&) { return false; }, limits);
  if (first.stopped != (seen > 0) || first.entries > 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  for (const bool verify : {true, false}) {
    LevelDbLimits limits;
    limits.max_decoded_bytes = std::size_t{1} << 20;
    limits.verify_checksums = verify;
    check(read_log_file, file, limits);
    check(read_table_file, file, limits);
    std::size_t record_bytes = 0;
    (void)read_log_records(file, [&](std::string_view record) {
      record_bytes += record.size();
      return true;
    }, limits);
    if (record_bytes > limits.max_decoded_bytes) std::abort();
  }
  return 0;
}
