// JSON forms of the prompt-scan records, fields in declaration order.
#include "scans/prompt_scan/ai_prompt.h"

#include <algorithm>
#include <iterator>

namespace cw::prompt_scan {

// Absent optional fields go through opt_json, and an empty path, here and in each also_found_in
// entry, is written as JSON null rather than an empty string; also_found_in is always written as
// an array, empty when no other store held the same text.
Json to_json(const AiPrompt& p) {
  Json j = Json::object();
  j["source"] = p.source;
  j["source_label"] = p.source_label;
  j["source_emoji"] = p.source_emoji;
  j["project"] = opt_json(p.project);
  j["session_id"] = opt_json(p.session_id);
  j["prompt"] = p.prompt;
  j["timestamp_unix"] = opt_json(p.timestamp_unix);
  j["category"] = p.category;
  j["category_emoji"] = p.category_emoji;
  j["score"] = p.score;
  j["reason"] = p.reason;
  j["judge"] = opt_json(p.judge);
  j["kind"] = p.kind;
  j["path"] = p.path.empty() ? Json(nullptr) : Json(p.path);
  Json also = Json::array();
  for (const auto& f : p.also_found_in) {
    Json one = Json::object();
    one["source"] = f.source;
    one["source_label"] = f.source_label;
    one["path"] = f.path.empty() ? Json(nullptr) : Json(f.path);
    also.push_back(std::move(one));
  }
  j["also_found_in"] = std::move(also);
  return j;
}

// Only the reported fields are written; the working state (decoded_bytes, decoded_by_source and
// cuts) never reaches the JSON.
Json to_json(const AiPromptScan& s) {
  Json j = Json::object();
  j["flagged"] = records_json(s.flagged);
  j["total_prompts_scanned"] = s.total_prompts_scanned;
  j["total_files_scanned"] = s.total_files_scanned;
  j["category_counts"] = count_list_json(s.category_counts);
  j["source_counts"] = count_list_json(s.source_counts);
  j["used_foundation_models"] = s.used_foundation_models;
  j["complete"] = s.complete;
  j["warnings"] = s.warnings;
  return j;
}

bool is_typed_text(std::string_view kind) { return kind == KIND_TYPED_PROMPT || kind == KIND_DRAFT; }

// This const form only tests and records nothing; the overload taking a source label also notes
// which gate closed.
bool gate_open(const AiPromptScan& scan, Deadline deadline) { return !passed(deadline) && !at_cap(scan); }

bool Cuts::any() const {
  return std::any_of(sources.begin(), sources.end(), [](const auto& labels) { return !labels.empty(); });
}

// Labels are kept once per kind of cut, in first-seen order, by a linear search; noting Budget for
// "Safari history" twice leaves one entry.
void Cuts::note(Cut cut, std::string_view source_label) {
  auto& labels = sources[static_cast<std::size_t>(cut)];
  if (std::find(labels.begin(), labels.end(), source_label) == labels.end()) labels.emplace_back(source_label);
}

void Cuts::merge(const Cuts& other) {
  // Going through note keeps the no-duplicate rule: labels already present stay where they are,
  // and only the other's new labels are appended.
  for (std::size_t k = 0; k < CUT_KINDS; ++k)
    for (const auto& label : other.sources[k]) note(static_cast<Cut>(k), label);
}

// The part's findings and warnings are moved after those already held, so merging parts in visit
// order gives the same order as one sequential scan; operator[] starts a label not yet seen at
// zero before adding its bytes.
void merge_into(AiPromptScan& scan, AiPromptScan&& part) {
  scan.flagged.insert(scan.flagged.end(), std::make_move_iterator(part.flagged.begin()),
                      std::make_move_iterator(part.flagged.end()));
  scan.total_prompts_scanned += part.total_prompts_scanned;
  scan.total_files_scanned += part.total_files_scanned;
  scan.warnings.insert(scan.warnings.end(), std::make_move_iterator(part.warnings.begin()),
                       std::make_move_iterator(part.warnings.end()));
  scan.decoded_bytes += part.decoded_bytes;
  for (const auto& [label, bytes] : part.decoded_by_source) scan.decoded_by_source[label] += bytes;
  scan.cuts.merge(part.cuts);
}

// A Budget cut is noted only once the deadline has passed, and true tells the caller to stop.
bool out_of_time(AiPromptScan& scan, Deadline deadline, std::string_view source_label) {
  if (!passed(deadline)) return false;
  scan.cuts.note(Cut::Budget, source_label);
  return true;
}

// The deadline is tested first, so when both hold only Budget is noted for this source.
bool gate_open(AiPromptScan& scan, Deadline deadline, std::string_view source_label) {
  if (out_of_time(scan, deadline, source_label)) return false;
  if (!at_cap(scan)) return true;
  scan.cuts.note(Cut::CandidateCap, source_label);
  return false;
}

}  // namespace cw::prompt_scan
