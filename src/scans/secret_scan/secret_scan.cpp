#include "scans/secret_scan/secret_scan.h"

#include <functional>
#include <map>
#include <tuple>

#include "secrets/detectors.h"

namespace cw::secret_scan {

namespace {

template <typename T>
Json optional_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace

Json to_json(const SecretFinding& f) {
  Json j = Json::object();
  j["kind"] = f.kind;
  j["kind_label"] = f.kind_label;
  j["advice"] = f.advice;
  j["tool"] = f.tool;
  j["source"] = f.source;
  j["source_label"] = f.source_label;
  j["source_emoji"] = f.source_emoji;
  j["file"] = f.file;
  j["line"] = optional_json(f.line);
  j["session_id"] = optional_json(f.session_id);
  j["project"] = optional_json(f.project);
  j["timestamp_unix"] = optional_json(f.timestamp_unix);
  j["masked"] = f.masked;
  j["occurrences"] = f.occurrences;
  return j;
}

Json to_json(const SecretScan& s) {
  Json j = Json::object();
  Json findings = Json::array();
  for (const SecretFinding& f : s.findings) findings.push_back(to_json(f));
  j["findings"] = std::move(findings);
  j["kind_counts"] = count_list_json(s.kind_counts);
  j["texts_scanned"] = s.texts_scanned;
  j["files_scanned"] = s.files_scanned;
  j["complete"] = s.complete;
  j["warnings"] = s.warnings;
  return j;
}

SecretScan scan_texts(const ai_tools::TypedTexts& texts) {
  SecretScan out;
  out.files_scanned = texts.files_read;
  out.complete = texts.complete;
  out.warnings = texts.warnings;
  // (kind, value hash, file) -> index of its finding. Only a hash of the
  // value is kept, never the value.
  std::map<std::tuple<std::string_view, std::size_t, std::string>, std::size_t> seen;
  std::map<std::string, std::uint64_t> per_kind;
  std::vector<std::string> kind_order;
  std::uint64_t dropped = 0;
  for (const ai_tools::TypedText& t : texts.texts) {
    ++out.texts_scanned;
    for (const secrets::SecretMatch& m : secrets::find_secrets(t.text)) {
      const std::size_t value_hash = std::hash<std::string_view>{}(std::string_view(t.text).substr(m.offset, m.length));
      const auto key = std::make_tuple(m.kind->key, value_hash, t.file);
      if (const auto at = seen.find(key); at != seen.end()) {
        ++out.findings[at->second].occurrences;
        continue;
      }
      const std::string kind(m.kind->key);
      if (per_kind[kind]++ == 0) kind_order.push_back(kind);
      if (out.findings.size() >= MAX_FINDINGS) {
        ++dropped;
        continue;
      }
      SecretFinding f;
      f.kind = kind;
      f.kind_label = m.kind->name;
      f.advice = m.kind->advice;
      f.tool = t.tool;
      f.source = t.source;
      f.source_label = t.label;
      f.source_emoji = t.emoji;
      f.file = t.file;
      if (t.line > 0) f.line = t.line;
      f.session_id = t.session_id;
      f.project = t.project;
      f.timestamp_unix = t.timestamp_unix;
      f.masked = m.masked;
      seen.emplace(key, out.findings.size());
      out.findings.push_back(std::move(f));
    }
  }
  for (const std::string& k : kind_order) out.kind_counts.emplace_back(k, per_kind[k]);
  std::stable_sort(out.kind_counts.begin(), out.kind_counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (dropped > 0)
    out.warnings.push_back("kept the first " + std::to_string(MAX_FINDINGS) + " findings; " + std::to_string(dropped) +
                           " more are counted only");
  return out;
}

SecretScan run_secret_scan(std::chrono::steady_clock::duration budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  const ai_tools::TypedTexts texts = ai_tools::read_typed_texts(deadline, ai_tools::TextsFor::Secrets);
  SecretScan out = scan_texts(texts);
  if (!texts.complete)
    out.warnings.push_back("stopped before every file was read; " + std::to_string(texts.files_read) +
                           " files were searched");
  return out;
}

}  // namespace cw::secret_scan
