#include "cli/report.h"

#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace cw::cli {

void print_heading(std::ostream& out, std::string_view title) {
  out << "\n" << title << "\n" << std::string(title.size(), '=') << "\n";
}

std::string safe_text(const Json& value, std::size_t max_chars) {
  return value.is_string() ? terminal_safe(value.get<std::string>(), max_chars) : std::string();
}

void print_scalars(std::ostream& out, const Json& object) {
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    if (value.is_structured()) continue;
    out << "  " << terminal_safe(key) << ": " << (value.is_string() ? safe_text(value) : dump_json(value)) << "\n";
  }
}

void print_warnings(std::ostream& out, const Json& record) {
  const Json& warnings = record.contains("warnings") ? record["warnings"] : Json(nullptr);
  if (!warnings.is_array()) return;
  for (const Json& w : warnings) out << "  warning: " << safe_text(w) << "\n";
}

void print_history(std::ostream& out, const Json& classification) {
  print_heading(out, "Sensitive history");
  const auto scanned = classification.value("total_urls_scanned", Json(0));
  const Json& flagged = classification.contains("flagged") ? classification["flagged"] : Json::array();
  out << "  " << dump_json(scanned) << " history entries examined, " << flagged.size() << " flagged"
      << (classification.value("used_foundation_models", false) ? " (re-judged by the on-device model)" : "")
      << "\n";
  print_warnings(out, classification);
  for (const auto& f : flagged) {
    if (!f.is_object()) continue;
    out << "  " << safe_text(f.value("emoji", Json(nullptr)), 4) << " " << safe_text(f.value("category", Json(nullptr)), 60)
        << " (" << dump_json(f.value("score", Json(0))) << "/10) " << safe_text(f.value("host", Json(nullptr)))
        << " — " << safe_text(f.value("browser", Json(nullptr)), 60);
    if (f.contains("last_visit_unix") && f["last_visit_unix"].is_number_integer())
      out << ", " << utc_date(f["last_visit_unix"].get<std::int64_t>());
    out << "\n";
    const std::string title = safe_text(f.value("title", Json(nullptr)), 90);
    if (!title.empty()) out << "      " << title << "\n";
  }
}

std::string size_text(std::uint64_t n) {
  char buf[32];
  if (n < 1024) std::snprintf(buf, sizeof buf, "%llu B", static_cast<unsigned long long>(n));
  else if (n < 1024ull * 1024) std::snprintf(buf, sizeof buf, "%.0f KB", n / 1024.0);
  else if (n < 1024ull * 1024 * 1024) std::snprintf(buf, sizeof buf, "%.0f MB", n / (1024.0 * 1024));
  else std::snprintf(buf, sizeof buf, "%.1f GB", n / (1024.0 * 1024 * 1024));
  return std::string(buf);
}

void print_ai_history(std::ostream& out, const Json& ai_history) {
  print_heading(out, "AI tools");
  auto u64 = [](const Json& v) -> std::uint64_t { return v.is_number_unsigned() ? v.get<std::uint64_t>() : 0; };
  auto text = [](const Json& v) { return safe_text(v); };
  auto bytes = [](std::uint64_t n) { return size_text(n); };
  const Json& tools = ai_history.contains("tools") ? ai_history["tools"] : Json(nullptr);
  if (!tools.is_array()) {
    print_scalars(out, ai_history);
    return;
  }
  std::size_t width = 0;
  for (const Json& t : tools) width = std::max(width, text(t.value("label", Json(nullptr))).size());
  for (const Json& t : tools) {
    const std::string label = text(t.value("label", Json(nullptr)));
    out << "  " << label << std::string(width - label.size() + 2, ' ');
    if (!t.value("installed", false)) {
      out << "not found\n";
      continue;
    }
    out << bytes(u64(t.value("disk_bytes", Json(0))));
    // Tools whose conversations are not countable report none; no count is not zero.
    if (const std::uint64_t n = u64(t.value("conversation_count", Json(0))); n > 0)
      out << ", " << n << (n == 1 ? " conversation" : " conversations");
    if (const Json last = t.value("last_active_unix", Json(nullptr)); last.is_number_integer())
      out << ", last active " << utc_date(last.get<std::int64_t>());
    out << "\n";
    const std::string path = text(t.value("data_path", Json(nullptr)));
    if (!path.empty()) out << "    " << path << "\n";
    for (const Json& note : t.value("notes", Json::array())) out << "    " << text(note) << "\n";
  }
  out << "  " << u64(ai_history.value("installed_count", Json(0))) << " of " << tools.size() << " tools found, "
      << bytes(u64(ai_history.value("total_disk_bytes", Json(0)))) << " on disk, "
      << u64(ai_history.value("total_conversations", Json(0))) << " conversations\n";
}

void print_report_start(std::ostream& out) { out << "Clearwarden scan report\n"; }

void print_section(std::ostream& out, const FullScan& scan, Part part) {
  auto section = [&](const commands::CommandResult& r, std::string_view title, auto&& print) {
    if (r.ok) {
      print(r.value);
    } else {
      print_heading(out, title);
      out << "  not available: " << terminal_safe(r.error) << "\n";
    }
  };
  switch (part) {
    case Part::Browsers:
      section(scan.browsers, "Browsers", [&](const Json& v) {
        print_browsers(out, v, scan.score && scan.score->ok ? scan.score->value : Json(nullptr));
      });
      break;
    case Part::History: section(scan.history, "Sensitive history", [&](const Json& v) { print_history(out, v); }); break;
    case Part::AiHistory: section(scan.ai_history, "AI tools", [&](const Json& v) { print_ai_history(out, v); }); break;
    case Part::AiPrompts: section(scan.ai_prompts, "AI prompts", [&](const Json& v) { print_ai_prompts(out, v); }); break;
    case Part::Secrets:
      section(scan.secrets, "Keys and passwords in plain text", [&](const Json& v) { print_secrets(out, v); });
      break;
  }
}

std::size_t print_finished_sections(std::ostream& out, const FullScan& scan, std::size_t next) {
  for (; next < PART_COUNT && scan.finished[next]; ++next) print_section(out, scan, static_cast<Part>(next));
  return next;
}

void print_report_end(std::ostream& out) { out << "\nNothing was changed and nothing left this computer.\n"; }

void print_report(std::ostream& out, const FullScan& scan) {
  print_report_start(out);
  for (std::size_t i = 0; i < PART_COUNT; ++i) print_section(out, scan, static_cast<Part>(i));
  print_report_end(out);
}

}  // namespace cw::cli
