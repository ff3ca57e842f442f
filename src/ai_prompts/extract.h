// Pulling typed text out of raw bytes and folders: runs of printable ASCII
// that read like a person's sentence and touch a sensitive topic become
// findings. Reads only regular files, never follows a link below the walked
// root, never writes.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "ai_prompts/ai_prompt.h"

namespace cw::ai_prompts {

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

// Walks `root` depth first (at most 2000 folders, symbolic links skipped)
// and feeds every regular file of 200 bytes to 50 MiB to the extractor,
// counting it in total_files_scanned.
void scan_directory_for_text(const fs::path& root, const SourceTag& tag, AiPromptScan& scan, Deadline deadline);

// The folder's entries whose status (links not followed) can be read, newest
// modification first; equal times keep listing order. Empty when the folder
// cannot be listed.
std::vector<fs::path> entries_newest_first(const fs::path& folder);

// The entries of a folder in listing order; empty when it cannot be listed.
std::vector<fs::path> list_folder(const fs::path& folder);

}  // namespace cw::ai_prompts
