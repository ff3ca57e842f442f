// The "AI prompts" section of the scan report: the ranked findings with
// their prompt text shortened for a terminal, and the totals and counts.
// Text from foreign files goes through safe_text (cw::terminal_safe).
#include <cstdint>
#include <string>

#include "cli/report.h"

#include "base/text.h"

namespace cw::cli {

namespace {

constexpr std::size_t PROMPT_CHARS = 120;

std::uint64_t count_of(const Json& v) { return v.is_number_unsigned() ? v.get<std::uint64_t>() : 0; }

std::string utc_day(const Json& v) { return v.is_number_integer() ? utc_date(v.get<std::int64_t>()) : std::string(); }

void print_pairs(std::ostream& out, std::string_view title, const Json& pairs) {
  if (!pairs.is_array() || pairs.empty()) return;
  out << "  " << title << ":";
  bool first = true;
  for (const Json& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2) continue;
    out << (first ? " " : ", ") << safe_text(pair[0], 60) << " " << count_of(pair[1]);
    first = false;
  }
  out << "\n";
}

}  // namespace

void print_ai_prompts(std::ostream& out, const Json& ai_prompts) {
  print_heading(out, "AI prompts");
  const Json& flagged = ai_prompts.contains("flagged") ? ai_prompts["flagged"] : Json(nullptr);
  if (!flagged.is_array()) {
    print_scalars(out, ai_prompts);
    return;
  }
  const std::uint64_t matched = count_of(ai_prompts.value("total_prompts_scanned", Json(0)));
  const std::uint64_t files = count_of(ai_prompts.value("total_files_scanned", Json(0)));
  out << "  " << matched << (matched == 1 ? " text" : " texts") << " matched, " << files
      << (files == 1 ? " file" : " files") << " read\n";
  print_warnings(out, ai_prompts);
  if (flagged.empty()) out << "  No sensitive prompts found.\n";
  int rank = 0;
  for (const Json& p : flagged) {
    ++rank;
    out << "  " << rank << ". " << safe_text(p.value("category_emoji", Json(nullptr)), 4) << " "
        << safe_text(p.value("category", Json(nullptr)), 60) << " (score "
        << count_of(p.value("score", Json(0))) << ") \u2014 "
        << safe_text(p.value("source_label", Json(nullptr)), 80) << "\n";
    out << "     \"" << safe_text(p.value("prompt", Json(nullptr)), PROMPT_CHARS) << "\"\n";
    std::string context = utc_day(p.value("timestamp_unix", Json(nullptr)));
    const std::string project = safe_text(p.value("project", Json(nullptr)), 80);
    if (!project.empty()) context += (context.empty() ? "" : " \u00b7 ") + project;
    const std::string kind = safe_text(p.value("kind", Json(nullptr)), 40);
    if (kind == "draft" || kind == "address-bar text") context += (context.empty() ? "" : " \u00b7 ") + kind;
    if (!context.empty()) out << "     " << context << "\n";
    // The other stores that hold the same text.
    const Json& also = p.contains("also_found_in") ? p["also_found_in"] : Json(nullptr);
    if (also.is_array() && !also.empty()) {
      out << "     also in:";
      bool first = true;
      for (const Json& store : also) {
        if (!store.is_object()) continue;
        out << (first ? " " : ", ") << safe_text(store.value("source_label", Json(nullptr)), 80);
        first = false;
      }
      out << "\n";
    }
  }
  print_pairs(out, "By source", ai_prompts.value("source_counts", Json(nullptr)));
  print_pairs(out, "By category", ai_prompts.value("category_counts", Json(nullptr)));
}

}  // namespace cw::cli
