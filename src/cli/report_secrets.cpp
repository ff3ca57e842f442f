// The "Keys and passwords in plain text" section of the scan report: what
// was found (masked: never more than four characters of a value), where it
// lies, and what to do. Text from foreign files goes through safe_text.
#include <cstdint>
#include <string>

#include "cli/report.h"

#include "base/text.h"

namespace cw::cli {

void print_secrets(std::ostream& out, const Json& secrets) {
  print_heading(out, "Keys and passwords in plain text");
  const Json& findings = secrets.contains("findings") ? secrets["findings"] : Json(nullptr);
  if (!findings.is_array()) {
    print_scalars(out, secrets);
    return;
  }
  auto count = [](const Json& v) -> std::uint64_t { return v.is_number_unsigned() ? v.get<std::uint64_t>() : 0; };
  out << "  " << count(secrets.value("texts_scanned", Json(0))) << " texts in "
      << count(secrets.value("files_scanned", Json(0))) << " files searched, " << findings.size()
      << (findings.size() == 1 ? " key or password" : " keys or passwords") << " found\n";
  if (!secrets.value("complete", true)) out << "  not every file was searched (see the warnings)\n";
  print_warnings(out, secrets);
  for (const Json& f : findings) {
    if (!f.is_object()) continue;
    out << "  " << safe_text(f.value("source_emoji", Json(nullptr)), 4) << " " << safe_text(f.value("kind_label", Json(nullptr)), 60)
        << " " << safe_text(f.value("masked", Json(nullptr)), 40) << " — " << safe_text(f.value("source_label", Json(nullptr)), 60);
    if (const Json when = f.value("timestamp_unix", Json(nullptr)); when.is_number_integer())
      out << ", " << utc_date(when.get<std::int64_t>());
    if (const std::uint64_t n = count(f.value("occurrences", Json(1))); n > 1) out << " (" << n << " times)";
    out << "\n      " << safe_text(f.value("file", Json(nullptr)), 160);
    if (const Json line = f.value("line", Json(nullptr)); line.is_number_unsigned())
      out << (f.value("tool", std::string()) == "shell_history" ? ", line " : ", entry ") << line.get<std::uint64_t>();
    if (const std::string project = safe_text(f.value("project", Json(nullptr)), 120); !project.empty())
      out << " (project " << project << ")";
    out << "\n      what to do: " << safe_text(f.value("advice", Json(nullptr)), 120)
        << "; then remove it from that file yourself (this program changes nothing)\n";
  }
}

}  // namespace cw::cli
