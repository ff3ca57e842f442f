// Pulling typed text out of raw bytes and folders: runs of printable ASCII
// that read like a person's sentence and touch a sensitive topic become
// findings. Reads only regular files, never follows a link below the walked
// root, never writes.
// Format: docs/formats.md, "Printable text runs (stores read without a decoder)".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

namespace fs = std::filesystem;

inline constexpr std::size_t MIN_RUN_BYTES = 60;
inline constexpr std::size_t MAX_CANDIDATES_PER_BUFFER = 4000;
inline constexpr std::size_t CANDIDATE_CHECK_EVERY = 256;
inline constexpr std::uint64_t MIN_WALK_FILE_BYTES = 200;
inline constexpr std::size_t MAX_WALK_FOLDERS = 2000;

// Where a finding comes from: the `source` key, its label and emoji.
struct SourceTag {
  std::string_view source;
  std::string_view label;
  std::string_view emoji;
};

// What the decoders may produce: per stored file, per source (by its label,
// AiPromptScan::decoded_by_source: each source has its own share, so one
// large store cannot use up what the others need) and over a whole scan
// (AiPromptScan::decoded_bytes). Past any of them a file keeps only its raw
// pass, and the scan notes the cut.
inline constexpr std::size_t MAX_DECODED_BYTES_PER_FILE = std::size_t{32} << 20;
inline constexpr std::uint64_t MAX_DECODED_BYTES_PER_SOURCE = std::uint64_t{64} << 20;
inline constexpr std::uint64_t MAX_DECODED_BYTES_PER_SCAN = std::uint64_t{1} << 30;

// Appends a finding for every printable run (at least 60 bytes, with a
// space, ended by a non-printable byte or by the end of the bytes) that
// passes the prompt test (prompt_test.h); a run that is JSON has each of its string values judged
// as well. Raises total_prompts_scanned for each finding. A text met again
// in the same bytes is judged once.
void extract_strings_and_classify(std::string_view bytes, const SourceTag& tag, AiPromptScan& scan,
                                  Deadline deadline);

// Who a decoded Local Storage entry is credited to, by the origin
// ("https://a.test") it belongs to: the label, the emoji and the source key
// (empty: the file's own); nothing leaves that origin's entries out (they
// are not judged, and the raw runs that are their text, hold it or are held
// in it are dropped).
struct SiteTag {
  std::string label;
  std::string emoji;
  std::string source;
};
using OriginTag = std::function<std::optional<SiteTag>(std::string_view origin)>;

// One stored file: first the raw pass of extract_strings_and_classify, then
// what the browser's formats hold, decoded, each string judged as a text of
// its own (JSON split into its string values) and added unless the raw pass
// already found it:
//  - LevelDB logs and tables (by the extension "log", "ldb" or "sst"):
//    Local Storage values (kind "draft"; attributed by `origin_tag` when
//    given, else to `tag`) and IndexedDB record values;
//  - simple-cache entries (a name ending in "_0" and the entry magic): the
//    body with its Content-Encoding undone.
// A raw run found again as a decoded text takes the decoded record's
// attribution and kind; one that holds a decoded text of the file, or is
// held in one (the record with its framing, or a piece of it), is dropped
// for the decoded reading. Raw runs lose the framing's end left by a
// record boundary (white space and , ; : " \ { } [ ]) before they are judged.
// Decoding stops at the per-file and per-scan caps and at the deadline.
void extract_stored_file(std::string_view bytes, std::string_view file_name, const SourceTag& tag,
                         const OriginTag& origin_tag, AiPromptScan& scan, Deadline deadline);

// Names `path` as the store of the findings from index `from` on.
void set_path(std::vector<AiPrompt>& flagged, std::size_t from, const std::string& path);

// Feeds the LevelDB tables and logs ("ldb", "log") of one folder, newest
// first, to the extractor while the step gate is open: each file of at most
// 50 MiB (links followed) is counted in total_files_scanned and read with
// extract_stored_file, its findings naming it as their path. False when the
// gate closed before the folder was done.
bool scan_leveldb_folder(const fs::path& folder, const SourceTag& tag, AiPromptScan& scan, Deadline deadline);

// Walks `root` depth first with the folder walker (base/dir_walk.h: at most
// 2000 folders, symbolic links below `root` skipped) and feeds every regular
// file of 200 bytes to 50 MiB to extract_stored_file (the walked app's
// own stores are attributed to `tag`), counting it in total_files_scanned.
// The findings name `root` as their path.
void scan_directory_for_text(const fs::path& root, const SourceTag& tag, AiPromptScan& scan, Deadline deadline);

}  // namespace cw::prompt_scan
