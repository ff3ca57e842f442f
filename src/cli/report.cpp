#include "cli/report.h"

namespace cw::cli {

void print_heading(std::ostream& out, std::string_view title) {
  out << "\n" << title << "\n" << std::string(title.size(), '=') << "\n";
}

void print_scalars(std::ostream& out, const Json& object) {
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    if (value.is_structured()) continue;
    out << "  " << key << ": " << (value.is_string() ? value.get<std::string>() : dump_json(value)) << "\n";
  }
}

void print_browsers(std::ostream& out, const Json& multi_scan, const Json& score) {
  print_heading(out, "Browsers");
  print_scalars(out, multi_scan);
  if (!score.is_null()) out << "  privacy score: " << dump_json(score) << " / 100\n";
}

void print_history(std::ostream& out, const Json& classification) {
  print_heading(out, "Sensitive history");
  print_scalars(out, classification);
}

void print_ai_history(std::ostream& out, const Json& ai_history) {
  print_heading(out, "AI tools");
  print_scalars(out, ai_history);
}

void print_ai_prompts(std::ostream& out, const Json& ai_prompts) {
  print_heading(out, "AI prompts");
  print_scalars(out, ai_prompts);
}

void print_report(std::ostream& out, const FullScan& scan) {
  out << "Clearwarden scan report\n";
  auto section = [&](const commands::CommandResult& r, std::string_view title, auto&& print) {
    if (r.ok) {
      print(r.value);
    } else {
      print_heading(out, title);
      out << "  not available: " << r.error << "\n";
    }
  };
  section(scan.browsers, "Browsers", [&](const Json& v) {
    print_browsers(out, v, scan.score && scan.score->ok ? scan.score->value : Json(nullptr));
  });
  section(scan.history, "Sensitive history", [&](const Json& v) { print_history(out, v); });
  section(scan.ai_history, "AI tools", [&](const Json& v) { print_ai_history(out, v); });
  section(scan.ai_prompts, "AI prompts", [&](const Json& v) { print_ai_prompts(out, v); });
  out << "\nNothing was changed and nothing left this computer.\n";
}

}  // namespace cw::cli
