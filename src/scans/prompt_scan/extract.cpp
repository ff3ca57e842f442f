// The printable-run extractor, the decoded passes over the browsers' stores,
// and the folder search.
#include "scans/prompt_scan/extract.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "base/dir_walk.h"
#include "base/task_pool.h"
#include "decoders/content_encoding.h"
#include "decoders/json_strings.h"
#include "decoders/leveldb.h"
#include "decoders/local_storage.h"
#include "decoders/simple_cache.h"
#include "decoders/structured_clone.h"
#include "scans/prompt_scan/file_read.h"
#include "scans/prompt_scan/heuristics.h"
#include "scans/prompt_scan/prompt_test.h"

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

// The end of a raw run that a record boundary left on it: white space and
// the delimiters of the store's framing (a JSON or key-value separator, a
// quote), never a sentence's own closing mark.
std::string_view trim_record_edge(std::string_view text) {
  while (!text.empty()) {
    const char c = text.back();
    if (c != ' ' && c != ',' && c != ';' && c != ':' && c != '"' && c != '\\' && c != '{' && c != '}' && c != '[' &&
        c != ']' && c != '\t')
      break;
    text.remove_suffix(1);
  }
  return text;
}

// Decoded values longer than this are not compared with the raw findings
// (a stored page or a long conversation is split into its string values
// first; what is left this long is not one typed text).
constexpr std::size_t MAX_COVERING_BYTES = std::size_t{64} << 10;

// The judging of one file's texts: the raw runs and the decoded strings
// share it, so a text is judged once per file however often it is stored,
// and a decoded string the raw pass already found is not added again. A raw
// finding that holds a decoded text of the file, or is held in one, is the
// same record read with its framing (or cut short by it): finish() drops it
// in favour of the decoded reading.
class FileJudging {
 public:
  FileJudging(const SourceTag& tag, AiPromptScan& scan, Deadline deadline)
      : tag_(tag), scan_(scan), deadline_(deadline), first_(scan.flagged.size()) {}

  // False once the deadline has passed or the candidate list is full
  // (tested on every CANDIDATE_CHECK_EVERY-th text).
  bool keep_going() {
    if (++texts_ % CANDIDATE_CHECK_EVERY != 0) return true;
    stopped_ = stopped_ || !gate_open(scan_, deadline_, tag_.label);
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

  // A raw run is judged whole, its framing's end trimmed; when it is JSON
  // (or the start of JSON cut off by a non-printable byte), each of its
  // string values is judged too.
  void run(std::string_view text) {
    judge(trim_record_edge(text), nullptr, KIND_TYPED_PROMPT, Reading::WholeRun);
    if (decoders::looks_like_json(text))
      decoders::json_string_values(text, [&](std::string_view value) {
        return judge(value, nullptr, KIND_TYPED_PROMPT, Reading::RunValue), true;
      });
  }

  // From here on the texts come from the file's decoded records, not from
  // its raw bytes (the printable runs of a decompressed body included).
  void start_decoding() { decoding_ = true; }

  // A decoded string (a stored value may itself be JSON), attributed to
  // `site` when given, else to the file's tag; `kind` is what the store keeps.
  bool decoded(std::string_view text, const SiteTag* site, std::string_view kind) {
    if (!keep_going()) return false;
    decoders::text_or_json_strings(text, [&](std::string_view value) {
      judge(value, site, kind, Reading::Decoded);
      cover(value);
      return true;
    });
    return true;
  }

  // A decoded string whose record this search leaves out (a Local Storage
  // entry of a site that is no AI service): never judged, it only covers
  // the raw findings that are its text, hold it or are held in it.
  bool left_out(std::string_view text) {
    if (!keep_going()) return false;
    if (raw_open_ == 0) return true;
    decoders::text_or_json_strings(text, [&](std::string_view value) { return cover(value, true), true; });
    return true;
  }

  // Drops the raw findings a decoded text covered.
  void finish() {
    std::size_t k = 0;
    std::erase_if(scan_.flagged, [&](const AiPrompt&) {
      const std::size_t at = k++;
      if (at < first_ || !tracked_[at - first_].covered) return false;
      --scan_.total_prompts_scanned;
      return true;
    });
    tracked_.clear();
    seen_.clear();
  }

  AiPromptScan& scan() { return scan_; }
  Deadline deadline() const { return deadline_; }
  const SourceTag& tag() const { return tag_; }
  void note(Cut cut) { scan_.cuts.note(cut, tag_.label); }

 private:
  static constexpr std::size_t NOT_FLAGGED = SIZE_MAX;

  // How a text was read: a whole printable run of the bytes (which may carry
  // a record's framing), a string value of a run that is JSON (unescaped
  // into memory of the JSON reader's, so never kept), or a decoded record.
  enum class Reading { WholeRun, RunValue, Decoded };

  // One finding this file added: its text's hash and, for a raw finding no
  // decoded record has confirmed, its text (a view into the file's bytes).
  struct Tracked {
    std::size_t hash = 0;
    std::string_view raw_text;  // empty once confirmed, and for decoded findings
    bool covered = false;
  };

  void add(AiPrompt&& p, std::size_t hash, std::string_view raw_text) {
    tracked_.push_back({hash, raw_text, false});
    if (!raw_text.empty()) ++raw_open_;
    scan_.flagged.push_back(std::move(p));
  }

  // A decoded value covers the open raw findings that hold it or are held
  // in it; with `equal`, one of the same text too.
  void cover(std::string_view value, bool equal = false) {
    if (raw_open_ == 0 || value.size() < MIN_PROMPT_BYTES || value.size() > MAX_COVERING_BYTES) return;
    for (auto& t : tracked_) {
      if (t.raw_text.empty() || t.covered || (!equal && t.raw_text == value)) continue;
      if (t.raw_text.find(value) != std::string_view::npos || value.find(t.raw_text) != std::string_view::npos) {
        t.covered = true;
        --raw_open_;
      }
    }
  }

  // The raw findings of `hash` are the decoded record's: they take its
  // attribution and kind, and stay (a longer record that held them, met
  // before, does not make them a copy of it).
  void confirm(std::size_t hash, const SiteTag* site, std::string_view kind) {
    for (std::size_t i = 0; i < tracked_.size(); ++i) {
      Tracked& t = tracked_[i];
      if (t.hash != hash) continue;
      AiPrompt& p = scan_.flagged[first_ + i];
      // A decoded origin names the site better than the guess the raw pass
      // made for the whole file.
      if (site != nullptr) {
        p.source_label = site->label;
        p.source_emoji = site->emoji;
        if (!site->source.empty()) p.source = site->source;
      }
      p.kind = kind;
      if (!t.raw_text.empty() && !t.covered) --raw_open_;
      t.raw_text = {};
      t.covered = false;
    }
  }

  void judge(std::string_view text, const SiteTag* site, std::string_view kind, Reading reading) {
    if (text.size() < MIN_PROMPT_BYTES) return;
    const bool raw = reading != Reading::Decoded;
    const std::size_t hash = std::hash<std::string_view>{}(text);
    const auto [at, fresh] = seen_.try_emplace(hash, NOT_FLAGGED);
    // Only a whole run of the file's own bytes can carry framing (a
    // decompressed body's runs are decoded text); its view into the bytes
    // stays valid while the file is judged.
    const std::string_view raw_text = reading == Reading::WholeRun && !decoding_ ? text : std::string_view{};
    if (!fresh) {
      if (at->second == NOT_FLAGGED) return;  // judged harmless before
      if (raw) {
        // The same run again: the same finding again, without judging anew.
        ++scan_.total_prompts_scanned;
        AiPrompt again(scan_.flagged[at->second]);
        add(std::move(again), hash, tracked_[at->second - first_].raw_text.empty() ? std::string_view{} : raw_text);
      } else {
        confirm(hash, site, kind);
      }
      return;
    }
    auto verdict = test_prompt(text, RuleJudge::On);
    if (!verdict) return;
    ++scan_.total_prompts_scanned;
    AiPrompt p;
    p.source = site != nullptr && !site->source.empty() ? std::string_view(site->source) : tag_.source;
    p.source_label = site != nullptr ? std::string_view(site->label) : tag_.label;
    p.source_emoji = site != nullptr ? std::string_view(site->emoji) : tag_.emoji;
    p.prompt = truncate_for_display(text);
    p.category = std::move(verdict->category);
    p.category_emoji = std::move(verdict->emoji);
    p.score = verdict->score;
    p.reason = std::move(verdict->reason);
    p.judge = std::move(verdict->judge);
    p.kind = kind;
    at->second = scan_.flagged.size();
    add(std::move(p), hash, raw_text);
  }

  const SourceTag& tag_;
  AiPromptScan& scan_;
  Deadline deadline_;
  std::size_t first_;  // the index of this file's first finding in scan_.flagged
  std::unordered_map<std::size_t, std::size_t> seen_;  // text hash -> its finding's index, or NOT_FLAGGED
  std::vector<Tracked> tracked_;                        // per finding from first_ on
  std::size_t raw_open_ = 0;                            // raw findings neither confirmed nor covered
  std::size_t texts_ = 0;
  bool stopped_ = false;
  bool decoding_ = false;
};

// The printable runs of `bytes`, each handed to `judging.run`.
void extract_runs(std::string_view bytes, FileJudging& judging) {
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
      if (out_of_time(judging.scan(), judging.deadline(), judging.tag().label)) return;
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
    // A run that reaches the end of the bytes is examined like any other
    // (a file that is text from its first byte to its last is one run).
    const std::size_t len = end - start;
    if (len >= MIN_RUN_BYTES && std::memchr(p + start, ' ', len) != nullptr) {
      ++candidates;
      if (candidates > MAX_CANDIDATES_PER_BUFFER) return judging.note(Cut::CandidateLimit);
      if (candidates % CANDIDATE_CHECK_EVERY == 0 && !gate_open(judging.scan(), judging.deadline(), judging.tag().label))
        return;
      judging.run(bytes.substr(start, len));
    }
    // The next run starts after the byte that ended this one.
    i = (end + 1 + 7) & ~std::size_t{7};
  }
}

// What the decoders have produced for the source labelled `label`.
std::uint64_t source_decoded(const AiPromptScan& scan, std::string_view label) {
  const auto it = scan.decoded_by_source.find(label);
  return it == scan.decoded_by_source.end() ? 0 : it->second;
}

// What the decoders may still produce for this file; nothing, with the cut
// noted, once the source's share or the scan's allowance is used up.
std::size_t decode_allowance(FileJudging& judging) {
  const AiPromptScan& scan = judging.scan();
  const std::uint64_t of_source = source_decoded(scan, judging.tag().label);
  if (scan.decoded_bytes >= MAX_DECODED_BYTES_PER_SCAN || of_source >= MAX_DECODED_BYTES_PER_SOURCE) {
    judging.note(Cut::DecodeAllowance);
    return 0;
  }
  return static_cast<std::size_t>(std::min({std::uint64_t{MAX_DECODED_BYTES_PER_FILE},
                                            MAX_DECODED_BYTES_PER_SOURCE - of_source,
                                            MAX_DECODED_BYTES_PER_SCAN - scan.decoded_bytes}));
}

void charge_decoded(FileJudging& judging, std::uint64_t bytes) {
  judging.scan().decoded_bytes += bytes;
  auto& of_source = judging.scan().decoded_by_source[std::string(judging.tag().label)];
  of_source += bytes;
}

// Local Storage values (by their origin) and IndexedDB record values of a
// LevelDB log or table.
void decode_leveldb(std::string_view file_name, std::string_view bytes, const OriginTag& origin_tag,
                    FileJudging& judging) {
  decoders::LevelDbLimits limits;
  limits.max_decoded_bytes = decode_allowance(judging);
  if (limits.max_decoded_bytes == 0) return;
  limits.deadline = judging.deadline();
  std::uint64_t produced = 0;
  std::optional<std::string> last_origin;
  std::optional<SiteTag> last_site;
  const auto stats = decoders::read_leveldb_file(file_name, bytes, [&](const decoders::LevelDbEntry& entry) {
    produced += entry.key.size() + entry.value.size();
    if (entry.kind != decoders::EntryKind::Put) return true;
    if (const auto key = decoders::parse_local_storage_key(entry.key)) {
      const SiteTag* site = nullptr;
      if (origin_tag) {
        if (last_origin != key->origin) {
          last_origin = key->origin;
          last_site = origin_tag(key->origin);
        }
        site = last_site ? &*last_site : nullptr;
      }
      const auto value = decoders::decode_local_storage_string(entry.value);
      if (!value) return true;
      // An entry of a site this search is not about is not judged; its text
      // only keeps the raw pass from crediting it to the file's site.
      if (origin_tag && site == nullptr) return judging.left_out(*value);
      return judging.decoded(*value, site, KIND_DRAFT);
    }
    bool go_on = true;
    decoders::indexeddb_entry_strings(entry, [&](std::string_view text) {
      go_on = judging.decoded(text, nullptr, KIND_TYPED_PROMPT);
      return go_on;
    });
    return go_on && !judging.stopped();
  }, limits);
  charge_decoded(judging, std::min<std::uint64_t>(produced, limits.max_decoded_bytes));
  if (stats.capped) judging.note(Cut::DecodeAllowance);
  if (stats.timed_out) judging.note(Cut::Budget);
}

// A simple-cache entry's body, its Content-Encoding undone.
void decode_cache_entry(std::string_view bytes, FileJudging& judging) {
  const auto entry = decoders::parse_simple_cache_entry(bytes);
  if (!entry || entry->body.empty()) return;
  const std::size_t allowance = decode_allowance(judging);
  if (allowance == 0) return;
  const std::string_view coding = decoders::cache_header(*entry, "content-encoding").value_or("");
  auto body = decoders::decode_content(entry->body, coding, allowance);
  charge_decoded(judging, body.bytes.size());
  if (body.capped) judging.note(Cut::DecodeAllowance);
  const auto json = decoders::json_body_strings(body.bytes, [&](std::string_view text) {
    return judging.decoded(text, nullptr, KIND_TYPED_PROMPT);
  });
  if (json.parsed) return;
  // Plain text that was compressed: its printable runs. (An uncompressed
  // body was covered by the raw pass.)
  if (body.bytes.size() != entry->body.size() || body.bytes != entry->body) extract_runs(body.bytes, judging);
}

bool is_simple_cache_entry(std::string_view file_name, std::string_view bytes) {
  if (!file_name.ends_with("_0") || bytes.size() < 8) return false;
  std::uint64_t magic = 0;
  for (int b = 7; b >= 0; --b) magic = (magic << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(b)]);
  return magic == decoders::SIMPLE_CACHE_INITIAL_MAGIC;
}

}  // namespace

void set_path(std::vector<AiPrompt>& flagged, std::size_t from, const std::string& path) {
  for (std::size_t i = from; i < flagged.size(); ++i) flagged[i].path = path;
}

void extract_strings_and_classify(std::string_view bytes, const SourceTag& tag, AiPromptScan& scan,
                                  Deadline deadline) {
  FileJudging judging(tag, scan, deadline);
  extract_runs(bytes, judging);
}

void extract_stored_file(std::string_view bytes, std::string_view file_name, const SourceTag& tag,
                         const OriginTag& origin_tag, AiPromptScan& scan, Deadline deadline) {
  FileJudging judging(tag, scan, deadline);
  extract_runs(bytes, judging);
  const bool leveldb = decoders::leveldb_file_kind(file_name) != decoders::LevelDbFileKind::Other;
  if ((leveldb || is_simple_cache_entry(file_name, bytes)) && gate_open(scan, deadline, tag.label)) {
    judging.start_decoding();
    if (leveldb)
      decode_leveldb(file_name, bytes, origin_tag, judging);
    else
      decode_cache_entry(bytes, judging);
  }
  judging.finish();
}

namespace {

// Files read and extracted side by side in one go; their findings are added
// to the scan in order afterwards.
constexpr std::size_t FILES_PER_ROUND = 32;

// One file extracted apart from the scan: its own findings and counts.
struct FilePart {
  bool started = false;  // false: the deadline had passed, the file was not read
  bool read = false;
  AiPromptScan found;
};

// Whether a file extracted apart gives what extracting it after `scan` gives:
// the candidate cap and the decode budget, the only state the extraction
// looks at, were far enough away in both that no check on the way could
// have stopped either.
bool same_as_in_order(const AiPromptScan& scan, const AiPromptScan& apart, std::string_view label) {
  return scan.flagged.size() + apart.flagged.size() < CANDIDATE_CAP &&
         scan.decoded_bytes + apart.decoded_bytes + MAX_DECODED_BYTES_PER_FILE <= MAX_DECODED_BYTES_PER_SCAN &&
         source_decoded(scan, label) + source_decoded(apart, label) + MAX_DECODED_BYTES_PER_FILE <=
             MAX_DECODED_BYTES_PER_SOURCE;
}

// Reads and extracts files 0 .. n - 1 spread over the cores (run_spread: no
// more threads than cores, each with one file's bytes at a time), with the
// result of extracting them one after another: before file i, `go_on` is
// asked of the scan so far (false stops, the file neither read nor counted);
// the file is then counted, read with `read` and extracted as `name(i)`.
// A file whose extraction apart could differ (near the candidate cap or the
// decode budget) is read and extracted again in order. Returns false when
// `go_on` stopped. Each finding's path is `path(i)` of its file.
bool extract_files_in_order(std::size_t n, const std::function<bool()>& go_on,
                            const std::function<bool(std::size_t, std::string&)>& read,
                            const std::function<std::string_view(std::size_t)>& name,
                            const std::function<std::string(std::size_t)>& path, const SourceTag& tag,
                            AiPromptScan& scan, Deadline deadline) {
  for (std::size_t first = 0; first < n; first += FILES_PER_ROUND) {
    if (!go_on()) return false;
    const std::size_t count = std::min(FILES_PER_ROUND, n - first);
    std::vector<FilePart> parts(count);
    run_spread(count, [&](std::size_t k) {
      if (passed(deadline)) return;
      FilePart& part = parts[k];
      part.started = true;
      ReadBuffer buffer;
      part.read = read(first + k, buffer.bytes());
      if (part.read) extract_stored_file(buffer.bytes(), name(first + k), tag, {}, part.found, deadline);
    });
    for (std::size_t k = 0; k < count; ++k) {
      // Time only moves on, so a file the deadline kept from starting is one
      // the check in order refuses too.
      if (!go_on()) return false;
      if (!parts[k].started) {
        scan.cuts.note(Cut::Budget, tag.label);  // the deadline kept it from starting
        return false;
      }
      ++scan.total_files_scanned;
      if (!parts[k].read) {
        // A read the deadline ended leaves the file unread.
        if (out_of_time(scan, deadline, tag.label)) return false;
        continue;
      }
      if (same_as_in_order(scan, parts[k].found, tag.label)) {
        set_path(parts[k].found.flagged, 0, path(first + k));
        merge_into(scan, std::move(parts[k].found));
        continue;
      }
      ReadBuffer buffer;
      const std::size_t before = scan.flagged.size();
      if (read(first + k, buffer.bytes())) extract_stored_file(buffer.bytes(), name(first + k), tag, {}, scan, deadline);
      set_path(scan.flagged, before, path(first + k));
    }
  }
  return true;
}

}  // namespace

bool scan_leveldb_folder(const fs::path& folder, const SourceTag& tag, AiPromptScan& scan, Deadline deadline) {
  std::vector<fs::path> files;
  const auto entries = entries_newest_first(folder);
  for (const auto& file : entries) {
    if (!is_leveldb_file(file) || !stays_in_store(file, folder)) continue;
    const auto size = followed_size(file);
    if (!size || *size > MAX_FILE_BYTES) continue;
    files.push_back(file);
  }
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.filename().native());
  auto gate = [&] { return gate_open(scan, deadline, tag.label); };
  if (!extract_files_in_order(
          files.size(), gate,
          [&](std::size_t i, std::string& bytes) { return read_whole_file(files[i], bytes, scan_read_limits(deadline)).ok; },
          [&](std::size_t i) { return std::string_view(names[i]); },
          [&](std::size_t i) { return files[i].string(); }, tag, scan, deadline))
    return false;
  // The gate, once shut, stays shut; a folder whose last entries are not
  // read still says whether it was shut when the walk passed them.
  const bool entries_after_last_file = files.empty() ? !entries.empty() : entries.back() != files.back();
  return !entries_after_last_file || gate_open(std::as_const(scan), deadline);
}

void scan_directory_for_text(const fs::path& root, const SourceTag& tag, AiPromptScan& scan, Deadline deadline) {
  // The walk enters sub-folders by handle and never through a link; the
  // files are opened relative to their folder's handle, links refused.
  dir_walk::FolderStack stack(dir_walk::open_root(root));
  dir_walk::Listing listing;
  std::size_t taken = 0;
  std::vector<std::string> files;
  for (int fd = stack.next(); fd >= 0; fd = stack.next()) {
    if (!gate_open(scan, deadline, tag.label)) return;
    if (taken >= MAX_WALK_FOLDERS) return scan.cuts.note(Cut::FolderLimit, tag.label);
    ++taken;
    if (!listing.read(fd)) continue;
    files.clear();
    for (const auto entry : listing) {
      struct stat st{};
      if (::fstatat(fd, entry.name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        stack.enter(entry.name);
      } else if (S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size < MIN_WALK_FILE_BYTES || size > MAX_FILE_BYTES) continue;
        files.emplace_back(entry.name);
      }
    }
    // The budget holds inside a large folder too: files after the deadline
    // are neither read nor counted.
    if (!extract_files_in_order(
            files.size(), [&] { return !out_of_time(scan, deadline, tag.label); },
            [&](std::size_t i, std::string& bytes) { return read_whole_file_at(fd, files[i].c_str(), bytes, scan_read_limits(deadline)).ok; },
            [&](std::size_t i) { return std::string_view(files[i]); }, [&](std::size_t) { return root.string(); },
            tag, scan, deadline))
      return;
  }
}

}  // namespace cw::prompt_scan
