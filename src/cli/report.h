// The readable report of a full scan, for people at a terminal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/full_scan.h"

namespace cw::cli {

void print_report(std::ostream& out, const FullScan& scan);

// One section each; a section receives the command's JSON result.
void print_browsers(std::ostream& out, const Json& multi_scan, const Json& score);
void print_history(std::ostream& out, const Json& classification);
void print_ai_history(std::ostream& out, const Json& ai_history);
void print_ai_prompts(std::ostream& out, const Json& ai_prompts);

// Shared by the sections.
void print_heading(std::ostream& out, std::string_view title);
// A Unix time as a UTC year-month-day.
std::string format_date(std::int64_t unix_seconds);
// At most `max_bytes` of `text` (whole UTF-8 sequences), "…" when cut.
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);
// Scalar members of an object as "  key: value" lines.
void print_scalars(std::ostream& out, const Json& object);

}  // namespace cw::cli
