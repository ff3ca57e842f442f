// The "AI prompts" section of the scan report: the ranked findings with
// their prompt text shortened for a terminal, and the totals and counts.
// Text from foreign files is made safe to print (valid UTF-8, no control
// characters that a terminal would act on).
#include <cstdint>
#include <string>

#include "cli/report.h"

namespace cw::cli {

namespace {

constexpr std::size_t PROMPT_CHARS = 120;

std::string text_of(const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }
std::uint64_t count_of(const Json& v) { return v.is_number_unsigned() ? v.get<std::uint64_t>() : 0; }

// Valid UTF-8 with every control character turned into a space, cut to
// `max_chars` characters with "…" when longer.
std::string printable(const std::string& raw, std::size_t max_chars) {
  const std::string s = sanitize_utf8(raw);
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (chars == max_chars) {
      out += "\u2026";
      break;
    }
    if (c < 0x20 || c == 0x7F) out += ' ';
    else if (len == 2 && c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) out += ' ';  // C1
    else out.append(s, i, len);
    i += len;
    ++chars;
  }
  return out;
}

std::string utc_day(const Json& v) { return v.is_number_integer() ? format_date(v.get<std::int64_t>()) : std::string(); }

void print_pairs(std::ostream& out, std::string_view title, const Json& pairs) {
  if (!pairs.is_array() || pairs.empty()) return;
  out << "  " << title << ":";
  bool first = true;
  for (const Json& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2) continue;
    out << (first ? " " : ", ") << printable(text_of(pair[0]), 60) << " " << count_of(pair[1]);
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
  if (flagged.empty()) out << "  No sensitive prompts found.\n";
  int rank = 0;
  for (const Json& p : flagged) {
    ++rank;
    out << "  " << rank << ". " << printable(text_of(p.value("category_emoji", Json(nullptr))), 4) << " "
        << printable(text_of(p.value("category", Json(nullptr))), 60) << " (score "
        << count_of(p.value("score", Json(0))) << ") \u2014 "
        << printable(text_of(p.value("source_label", Json(nullptr))), 80) << "\n";
    out << "     \"" << printable(text_of(p.value("prompt", Json(nullptr))), PROMPT_CHARS) << "\"\n";
    std::string context = utc_day(p.value("timestamp_unix", Json(nullptr)));
    const std::string project = printable(text_of(p.value("project", Json(nullptr))), 80);
    if (!project.empty()) context += (context.empty() ? "" : " \u00b7 ") + project;
    if (!context.empty()) out << "     " << context << "\n";
  }
  print_pairs(out, "By source", ai_prompts.value("source_counts", Json(nullptr)));
  print_pairs(out, "By category", ai_prompts.value("category_counts", Json(nullptr)));
}

}  // namespace cw::cli
