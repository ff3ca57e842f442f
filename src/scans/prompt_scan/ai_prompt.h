// The records of the prompt scan: one finding (`AiPrompt`) and the scan's
// result (`AiPromptScan`), which is also the working record every source
// appends to. Plain data; nothing here reads files.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace cw::prompt_scan {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Producers stop adding work once `flagged` holds more than this many - 1.
inline constexpr std::size_t CANDIDATE_CAP = 500;
// No file larger than this is ever read.
inline constexpr std::uint64_t MAX_FILE_BYTES = 52'428'800;

// What a finding is. Typed prompts and drafts are what the person typed into
// a chat; a conversation title is the page title a site gave the chat; an
// address-bar text was typed into the browser's address bar.
inline constexpr std::string_view KIND_TYPED_PROMPT = "typed prompt";
inline constexpr std::string_view KIND_DRAFT = "draft";
inline constexpr std::string_view KIND_CONVERSATION_TITLE = "conversation title";
inline constexpr std::string_view KIND_ADDRESS_BAR_TEXT = "address-bar text";
// The encrypted-cache summary, which holds no typed text.
inline constexpr std::string_view KIND_CACHE_SUMMARY = "cache summary";

// True for the kinds a person typed into a chat (typed prompts and drafts).
bool is_typed_text(std::string_view kind);

// Another store the same text was found in.
struct FoundIn {
  std::string source;
  std::string source_label;
  std::string path;  // empty where the store has no one file
};

struct AiPrompt {
  std::string source;
  std::string source_label;
  std::string source_emoji;
  std::optional<std::string> project;
  std::optional<std::string> session_id;
  std::string prompt;
  std::optional<std::int64_t> timestamp_unix;
  std::string category;
  std::string category_emoji;
  std::uint8_t score = 0;
  std::string reason;
  // Which judge placed it: "sensitivity catalog", "rule-based" or
  // "on-device model" (prompt_test.h); absent for the encrypted-cache
  // summary, which no judge reads.
  std::optional<std::string> judge;
  std::string kind = std::string(KIND_TYPED_PROMPT);
  // The file (or, for a walked app folder, the folder) the text was read
  // from; empty where unknown.
  std::string path;
  // The other stores holding the same text, in the order they were met;
  // never the finding's own source label and path.
  std::vector<FoundIn> also_found_in;
};

using CountList = cw::CountList;

// What can keep a scan from reading all it would read: the time budget, the
// candidate cap, the folder limit of a folder search, the candidate limit of
// one file, and the decoders' allowance (past which stored values are read
// raw only).
enum class Cut : std::uint8_t { Budget, CandidateCap, FolderLimit, CandidateLimit, DecodeAllowance };
inline constexpr std::size_t CUT_KINDS = 5;

// Working state: per kind of cut, the labels of the sources it cut, each
// once, in the order met.
struct Cuts {
  std::array<std::vector<std::string>, CUT_KINDS> sources;
  bool any() const;
  void note(Cut cut, std::string_view source_label);
  void merge(const Cuts& other);
};

struct AiPromptScan {
  std::vector<AiPrompt> flagged;
  std::uint64_t total_prompts_scanned = 0;
  std::uint64_t total_files_scanned = 0;
  CountList category_counts;
  CountList source_counts;
  // True only when the on-device model re-judged at least one finding.
  bool used_foundation_models = false;
  // One text per browser history store that exists but failed to open or
  // read as damaged ("read Chrome Default/History: file is not a database").
  std::vector<std::string> warnings;
  // False when the budget, a cap or a limit left something unread; a
  // warning then says what (prompt_scan.h: finish_cuts).
  bool complete = true;
  // Working state, not reported: bytes the decoders produced so far, per
  // source label (each source has its own share of the allowance), and what
  // was cut so far.
  std::uint64_t decoded_bytes = 0;
  std::map<std::string, std::uint64_t, std::less<>> decoded_by_source;
  Cuts cuts;
};

Json to_json(const AiPrompt& p);
Json to_json(const AiPromptScan& s);

// True while a source may still add work: the deadline has not passed and
// the candidate list is below the cap.
bool gate_open(const AiPromptScan& scan, Deadline deadline);
inline bool passed(Deadline deadline) { return Clock::now() >= deadline; }

// Adds what a part of the scan found apart (its findings, counts, warnings,
// decoded bytes and cuts) to `scan`, after what `scan` holds.
void merge_into(AiPromptScan& scan, AiPromptScan&& part);
inline bool at_cap(const AiPromptScan& scan) { return scan.flagged.size() >= CANDIDATE_CAP; }

// The same tests for a source about to stop because of them: a closed gate
// is noted in `scan.cuts` against `source_label` (Budget before
// CandidateCap when both hold).
bool gate_open(AiPromptScan& scan, Deadline deadline, std::string_view source_label);
bool out_of_time(AiPromptScan& scan, Deadline deadline, std::string_view source_label);


}  // namespace cw::prompt_scan
