// Pulling typed text out of raw bytes and folders: runs of printable ASCII
// that read like a person's sentence and touch a sensitive topic become
// findings. Reads only regular files, never follows a link below the walked
// root, never writes.
#pragma once

#include <filesystem>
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

// Appends a finding for every printable run (at least 60 bytes, with a
// space, ended by a non-printable byte) that passes looks_like_human_prompt
// and matches a catalog category; raises total_prompts_scanned for each.
void extract_strings_and_classify(std::string_view bytes, const SourceTag& tag, AiPromptScan& scan,
                                  Deadline deadline);

// Feeds the LevelDB tables and logs ("ldb", "log") of one folder, newest
// first, to the extractor while the step gate is open: each file of at most
// 50 MiB (links followed) is counted in total_files_scanned. False when the
// gate closed before the folder was done.
bool scan_leveldb_folder(const fs::path& folder, const SourceTag& tag, AiPromptScan& scan, Deadline deadline);

// Walks `root` depth first with the folder walker (base/dir_walk.h: at most
// 2000 folders, symbolic links below `root` skipped) and feeds every regular
// file of 200 bytes to 50 MiB to the extractor, counting it in
// total_files_scanned.
void scan_directory_for_text(const fs::path& root, const SourceTag& tag, AiPromptScan& scan, Deadline deadline);

}  // namespace cw::prompt_scan
