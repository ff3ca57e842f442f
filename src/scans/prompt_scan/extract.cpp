// The printable-run extractor and the folder search.
#include "scans/prompt_scan/extract.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/dir_walk.h"
#include "base/text.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/heuristics.h"
#include "sensitivity/matcher.h"

namespace cw::prompt_scan {

namespace {

// How many bytes the extractor goes through between deadline checks when
// candidates are rare (the candidate count alone would never check).
constexpr std::size_t DEADLINE_CHECK_BYTES = std::size_t{16} << 20;

// 1 for printable ASCII (0x20..0x7E), 0 for every other byte.
constexpr std::array<std::uint8_t, 256> PRINTABLE = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0x20; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = 1;
  return t;
}();

// True when all eight bytes of the word are printable ASCII (0x20..0x7E).
inline bool all_printable(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t below = (w - ones * 0x20) & ~w & highs;        // some byte < 0x20
  const std::uint64_t above = ((w + ones * (127 - 0x7E)) | w) & highs;  // some byte > 0x7E
  return (below | above) == 0;
}

// Judges one candidate run and appends it when it is a sensitive prompt.
void consider(std::string_view run, const SourceTag& tag, AiPromptScan& scan) {
  if (!looks_like_human_prompt(run)) return;
  const auto match = sensitivity::match_haystack(ascii_lower(run));
  if (!match) return;
  ++scan.total_prompts_scanned;
  AiPrompt p;
  p.source = tag.source;
  p.source_label = tag.label;
  p.source_emoji = tag.emoji;
  p.prompt = truncate_for_display(run);
  p.category = match->label;
  p.category_emoji = match->emoji;
  p.score = match->score;
  p.reason = match->reason;
  scan.flagged.push_back(std::move(p));
}

}  // namespace

void extract_strings_and_classify(std::string_view bytes, const SourceTag& tag, AiPromptScan& scan,
                                  Deadline deadline) {
  // Every run of 60 or more printable bytes covers at least one whole
  // eight-byte word (counted from the start of the buffer), so the scan
  // tests words and only looks at single bytes around a printable word:
  // back to the start of its run and forward to the byte that ends it.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto word_printable = [p](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return all_printable(w);
  };
  std::size_t candidates = 0;
  std::size_t next_check = DEADLINE_CHECK_BYTES;
  std::size_t i = 0;  // always a multiple of 8
  while (i + 8 <= n) {
    if (i >= next_check) [[unlikely]] {
      if (passed(deadline)) return;
      next_check = i + DEADLINE_CHECK_BYTES;
    }
    if (!word_printable(i)) {
      i += 8;
      continue;
    }
    std::size_t start = i;
    while (start > 0 && PRINTABLE[p[start - 1]]) --start;
    std::size_t end = i + 8;
    while (end + 8 <= n && word_printable(end)) end += 8;
    while (end < n && PRINTABLE[p[end]]) ++end;
    if (end >= n) return;  // a run that reaches the end of the bytes is not examined
    const std::size_t len = end - start;
    if (len >= MIN_RUN_BYTES && std::memchr(p + start, ' ', len) != nullptr) {
      ++candidates;
      if (candidates > MAX_CANDIDATES_PER_BUFFER) return;
      if (candidates % CANDIDATE_CHECK_EVERY == 0 && (passed(deadline) || at_cap(scan))) return;
      consider(bytes.substr(start, len), tag, scan);
    }
    // The next run starts after the byte that ended this one.
    i = (end + 1 + 7) & ~std::size_t{7};
  }
}

bool scan_leveldb_folder(const fs::path& folder, const SourceTag& tag, AiPromptScan& scan, Deadline deadline) {
  for (const auto& file : entries_newest_first(folder)) {
    if (!gate_open(scan, deadline)) return false;
    if (!is_leveldb_file(file)) continue;
    const auto size = followed_size(file);
    if (!size || *size > MAX_FILE_BYTES) continue;
    ++scan.total_files_scanned;
    if (auto bytes = read_whole_file(file, Links::Follow, deadline))
      extract_strings_and_classify(*bytes, tag, scan, deadline);
  }
  return true;
}

void scan_directory_for_text(const fs::path& root, const SourceTag& tag, AiPromptScan& scan, Deadline deadline) {
  // The walk enters sub-folders by handle and never through a link; the
  // files are opened relative to their folder's handle, links refused.
  dir_walk::FolderStack stack(dir_walk::open_root(root));
  dir_walk::Listing listing;
  std::size_t taken = 0;
  for (int fd = stack.next(); fd >= 0; fd = stack.next()) {
    if (passed(deadline) || at_cap(scan) || taken >= MAX_WALK_FOLDERS) return;
    ++taken;
    if (!listing.read(fd)) continue;
    for (const auto entry : listing) {
      struct stat st{};
      if (::fstatat(fd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        stack.enter(entry.name);
      } else if (S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < MIN_WALK_FILE_BYTES || size > MAX_FILE_BYTES) continue;
        // The budget holds inside a large folder too: files after the
        // deadline are neither read nor counted.
        if (passed(deadline)) return;
        ++scan.total_files_scanned;
        if (auto bytes = read_whole_file_at(fd, entry.name, deadline))
          extract_strings_and_classify(*bytes, tag, scan, deadline);
      }
    }
  }
}

}  // namespace cw::prompt_scan
