// JSON forms of the prompt-scan records, fields in declaration order.
#include "scans/prompt_scan/ai_prompt.h"

namespace cw::prompt_scan {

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

Json to_json(const AiPromptScan& s) {
  Json j = Json::object();
  j["flagged"] = records_json(s.flagged);
  j["total_prompts_scanned"] = s.total_prompts_scanned;
  j["total_files_scanned"] = s.total_files_scanned;
  j["category_counts"] = count_list_json(s.category_counts);
  j["source_counts"] = count_list_json(s.source_counts);
  j["used_foundation_models"] = s.used_foundation_models;
  j["warnings"] = s.warnings;
  return j;
}

bool is_typed_text(std::string_view kind) { return kind == KIND_TYPED_PROMPT || kind == KIND_DRAFT; }

bool gate_open(const AiPromptScan& scan, Deadline deadline) { return !passed(deadline) && !at_cap(scan); }

}  // namespace cw::prompt_scan
